// The application object and the screen. The message loop they run is in
// MessageLoop.cpp.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Backend.h"
#include "Dialogs.h"
#include "LostDisplay.h"
#include "OffscreenDrawable.h"
#include "X11Connection.h"
#include "X11Errors.h"
#include "X11GlPreload.h"

// The application object's storage, which never destroys it (the union
// does not destroy its member): the application ends with Finalize, before
// the entry returns.
struct TApplicationStorage {
  TApplicationStorage() : Value() {}
  ~TApplicationStorage() {}
  TApplicationStorage(const TApplicationStorage&) = delete;
  TApplicationStorage& operator=(const TApplicationStorage&) = delete;
  union {
    TApplication Value;
  };
};

namespace {

TApplicationStorage gApplication;
TScreen gScreen;

Uint32 gWakeEvent = 0;

constexpr const char* kNoDisplay = "no display to open a window on: set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland)";

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// SDL falls back to its offscreen driver when there is no display; that
// counts as a display only when asked for by name.
bool DriverWasAskedFor(const char* driver) {
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  return requested && std::strstr(requested, driver) != nullptr;
}

}  // namespace

TApplication* const Application = &gApplication.Value;
TScreen* const forms::Screen = &gScreen;
TScreen* const TObject::Screen = &gScreen;

TApplication::TApplication() : TComponent(nullptr), Title(program_invocation_short_name) {}

void TApplication::Initialize() {
  if (FInitialized) return;
  if (backend::DisplayLost()) throw EPlatformUnavailable(backend::LostDisplayMessage());
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A stable window class (AppId), so desktops group the windows and match
  // them to the program's desktop entry.
  const char* app_id = AppId.empty() ? program_invocation_short_name : AppId.c_str();
  setenv("SDL_VIDEO_X11_WMCLASS", app_id, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", app_id, 0);
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Without a display SDL would try every driver it has (and print their
  // complaints) before settling on its offscreen one.
  if (!IsSet("SDL_VIDEODRIVER") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
    throw EPlatformUnavailable(kNoDisplay);
  // The GL driver loads on a helper thread while SDL starts; joined when
  // this returns, however it returns. First of the Xlib calls.
  backend::StartGlPreload();
  const struct TPreloadJoin {
    ~TPreloadJoin() { backend::FinishGlPreload(); }
  } preloadJoin;
  // Before SDL starts, so that SDL's X error handler ends in it.
  backend::InstallX11ErrorFilter();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
    throw EPlatformUnavailable(std::string("cannot open a display: ") + SDL_GetError());
  if (backend::HeadlessDriver() && !DriverWasAskedFor(SDL_GetCurrentVideoDriver())) {
    SDL_Quit();
    // A display was named but could not be opened.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    throw EPlatformUnavailable(std::string("cannot open the display (DISPLAY=") + (x11 ? x11 : "") +
                               ", WAYLAND_DISPLAY=" + (wayland ? wayland : "") + ")");
  }
  // The one pixel format of every window: double-buffered RGB, 8 bits a
  // channel, 16-bit depth, nothing else.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  // The OpenGL library stays loaded for the process's life. Otherwise SDL
  // unloads the driver with the last GL window and loads it again with the
  // next one, and at exit unloads it while the driver still holds memory,
  // which leak checkers then cannot even name.
  if (SDL_GL_LoadLibrary(nullptr) != 0) {
    const std::string error = SDL_GetError();
    SDL_Quit();
    throw EPlatformUnavailable("cannot load OpenGL: " + error);
  }
  SDL_StopTextInput();  // until a window asks for typed text (SetTextInput)
  gWakeEvent = SDL_RegisterEvents(1);
  FInitialized = true;
}

void TApplication::Run() {
  // A quit request counts only from a loop that runs: forms destroyed
  // before it (in tests, say) have posted theirs already.
  FQuitPosted = false;
  if (FMainForm) FMainForm->Show();
  const auto ended = [this] { return FTerminated || FQuitPosted || !backend::LostDisplayMessage().empty(); };
  while (!ended()) backend::PumpOnce(true, ended);
  FQuitPosted = false;
  // The display went away: no way on, and no success.
  if (const std::string& lost = backend::LostDisplayMessage(); !lost.empty()) throw EPlatformUnavailable(lost);
}

void TApplication::ProcessMessages() { backend::PumpOnce(false, {}); }

void TApplication::ShowException(const Exception* E) {
  HWND owner = FMainForm && FMainForm->HandleAllocated() ? FMainForm->Handle() : nullptr;
  MessageBox(owner, E ? E->Message() : std::string(), Title, MB_OK | MB_ICONERROR);
}

void TApplication::DestroyForms() {
  backend::DestroyReleasedForms();
  FMainForm = nullptr;
  DestroyComponents();
}

void TApplication::Finalize() {
  if (FFinalizing) return;
  FFinalizing = true;
  DestroyForms();
  backend::EndMessageLoop();
  backend::ForgetX11Connection();
  // SDL's end would wait on a display that is gone.
  if (FInitialized && !backend::DisplayLost()) SDL_Quit();
  backend::ForgetSpareBoxWindows();
  backend::ForgetOwnDrawables();
  backend::ForgetWaylandConnection();
  FInitialized = false;
  FTerminated = false;
  FQuitPosted = false;
  gWakeEvent = 0;
  FFinalizing = false;
}

void TApplication::FormDestroyed(TForm* form) {
  if (FMainForm == form) FMainForm = nullptr;
}

void TApplication::PostQuit() {
  FQuitPosted = true;
  ++FQuitsPosted;
  if (gWakeEvent != 0 && gWakeEvent != static_cast<Uint32>(-1)) {
    SDL_Event wake{};
    wake.type = gWakeEvent;
    SDL_PushEvent(&wake);
  }
}

int TScreen::Width() const {
  SDL_DisplayMode mode;
  return SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.w : 0;
}

int TScreen::Height() const {
  SDL_DisplayMode mode;
  return SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.h : 0;
}

namespace backend {

bool HeadlessDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace backend
