// The application object, the message loop and its timers, and the screen.
//
// One user-interface thread. The loop blocks in SDL_WaitEventTimeout until
// the next event or the next timer deadline, so an idle program burns no CPU.
// Each round takes everything SDL has queued into the platform's own queue
// (EventQueue.h), where pointer moves, exposes and size changes collapse as
// on the desktop platform the forms were written for; then it dispatches
// event by event, paints once no input is left, and fires due timers, which
// keep a fixed schedule and drop the ticks a busy loop missed.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "Backend.h"
#include "EventQueue.h"
#include "TestClock.h"
#include "TimerSchedule.h"
#include "X11Errors.h"
#include "Dialogs.h"
#include "ExtCtrls.h"

namespace {

TApplication gApplication;
TScreen gScreen;

// Never destroyed: the application object, destroyed at exit after every
// function-local static, still unregisters its forms' timers then.
std::vector<TTimer*>& Timers() {
  static auto* timers = new std::vector<TTimer*>;
  return *timers;
}

Uint32 gWakeEvent = 0;

constexpr const char* kNoDisplay = "no display to open a window on: set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland)";

bool IsInputMessage(UINT msg) {
  return (msg >= WM_KEYDOWN && msg <= WM_SYSKEYUP) || (msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL) ||
         msg == WM_CLOSE || msg == WM_DROPFILES;
}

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

Uint32 WindowIdOf(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_DROPFILE: return e.drop.windowID;
    default: return 0;
  }
}

// Never destroyed, like the registries: the loop may still run while the
// application object is torn down.
TEventQueue& Queue() {
  static auto* queue = new TEventQueue;
  return *queue;
}

int gModalDepth = 0;

void HandleEvent(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    // The session or a signal asks the program to end.
    Application->Terminate();
    return;
  }
  // Open message boxes take their own events first.
  if (!backend::DispatchToBoxes(e)) backend::DispatchEvent(e);
  // SDL hands the dropped file's name over to whoever takes the event.
  if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) SDL_free(e.drop.file);
}

// Moves what SDL has queued into ours, where it is collapsed. Bounded, so
// that a flood of events that cannot be collapsed (keys) still leaves the
// timers their turn.
void TakeFromSdl() {
  constexpr int kChunk = 256;
  constexpr int kChunks = 4;
  SDL_Event events[kChunk];
  SDL_PumpEvents();
  for (int i = 0; i < kChunks; ++i) {
    const int got = SDL_PeepEvents(events, kChunk, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (got <= 0) break;
    Queue().Append(events, static_cast<std::size_t>(got));
    if (got < kChunk) break;
  }
}

bool Stopped(const std::function<bool()>& stop) { return stop && stop(); }

}  // namespace

TApplication* const Application = &gApplication;
TScreen* const forms::Screen = &gScreen;
TScreen* const TObject::Screen = &gScreen;

TApplication::TApplication() : TComponent(nullptr), Title(program_invocation_short_name) {}

TApplication::~TApplication() {
  DestroyForms();
  if (FInitialized) SDL_Quit();
}

void TApplication::Initialize() {
  if (FInitialized) return;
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
  SDL_StopTextInput();
  gWakeEvent = SDL_RegisterEvents(1);
  FInitialized = true;
}

void TApplication::Run() {
  // A quit request counts only from a loop that runs: forms destroyed
  // before it (in tests, say) have posted theirs already.
  FQuitPosted = false;
  if (FMainForm) FMainForm->Show();
  const auto ended = [this] { return FTerminated || FQuitPosted; };
  while (!ended()) backend::PumpOnce(true, ended);
  FQuitPosted = false;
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

namespace {
TClock gClock = nullptr;
}  // namespace

std::uint64_t Now() { return gClock ? gClock() : SDL_GetTicks64(); }

TClock SetClock(TClock Clock) { return std::exchange(gClock, Clock); }

bool HeadlessDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

void RegisterTimer(TTimer* timer) {
  auto& timers = Timers();
  if (std::find(timers.begin(), timers.end(), timer) == timers.end()) timers.push_back(timer);
}

void UnregisterTimer(TTimer* timer) {
  auto& timers = Timers();
  timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
}

void FireDueTimers() {
  // A handler may enable, disable or destroy timers: walk a snapshot and
  // fire only those still registered.
  const std::vector<TTimer*> snapshot = Timers();
  for (TTimer* timer : snapshot) {
    const auto& timers = Timers();
    if (std::find(timers.begin(), timers.end(), timer) == timers.end()) continue;
    const std::uint64_t now = Now();
    if (TTimerSchedule::Deadline(*timer) <= now) TTimerSchedule::Fire(*timer, now);
  }
}

int NextTimerTimeout() {
  const auto& timers = Timers();
  if (timers.empty()) return -1;
  std::uint64_t next = TTimerSchedule::Deadline(*timers.front());
  for (TTimer* timer : timers) next = std::min(next, TTimerSchedule::Deadline(*timer));
  const std::uint64_t now = Now();
  return next <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(next - now, 1u << 30));
}

void DispatchEvent(const SDL_Event& event) {
  const Uint32 id = WindowIdOf(event);
  HWND window = id ? FindWindow(id) : nullptr;
  if (!window) return;
  if (event.type == SDL_WINDOWEVENT) PlaceFrame(window);
  SDL_GL_GetDrawableSize(window->Window, &window->State.DrawableWidth, &window->State.DrawableHeight);
  window->State.Maximized = (SDL_GetWindowFlags(window->Window) & SDL_WINDOW_MAXIMIZED) != 0;
  if (event.type == SDL_DROPFILE) {
    if (!Modal() && event.drop.file) DispatchDrop(window, event.drop.file);
    DestroyReleasedForms();
    return;
  }
  const TMessageBatch batch = TranslateEvent(event, window->State, SDL_GetModState());
  // A drag keeps receiving moves outside the window while a button is held.
  if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
    SDL_CaptureMouse(window->State.Buttons != 0 ? SDL_TRUE : SDL_FALSE);
  const bool modal = Modal();
  for (const TMessage& m : batch) {
    if (modal && IsInputMessage(m.Msg)) continue;
    window->Form->Perform(m.Msg, m.WParam, m.LParam);
    // The handler may have released or destroyed the form, and its window
    // with it: the rest of the batch is then for nobody.
    DestroyReleasedForms();
    if (FindWindow(id) != window) return;
  }
}

void PumpOnce(bool block, const std::function<bool()>& stop) {
  // Released forms go as soon as the message that released them is done.
  const auto afterEach = [] { DestroyReleasedForms(); };
  FireDueTimers();
  afterEach();
  if (Stopped(stop)) return;

  if (Queue().Empty()) {
    const int timeout = block ? NextTimerTimeout() : 0;
    SDL_Event first;
    const bool got = timeout < 0 ? SDL_WaitEvent(&first) != 0 : SDL_WaitEventTimeout(&first, timeout) != 0;
    if (got) Queue().Append(&first, 1);
  }
  TakeFromSdl();

  SDL_Event event;
  while (Queue().Take(event)) {
    HandleEvent(event);
    afterEach();
    if (Stopped(stop)) return;
  }
  // Paint comes when no input is left, one for each window that asked.
  Uint32 windowId = 0;
  while (Queue().TakePaint(windowId)) {
    SDL_Event expose{};
    expose.window.type = SDL_WINDOWEVENT;
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    expose.window.windowID = windowId;
    HandleEvent(expose);
    afterEach();
    if (Stopped(stop)) return;
  }
  FireDueTimers();
  afterEach();
}

bool Modal() { return gModalDepth > 0; }

TModalScope::TModalScope() { ++gModalDepth; }
TModalScope::~TModalScope() { --gModalDepth; }

}  // namespace backend
