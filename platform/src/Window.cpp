// Window handles and device contexts over SDL windows, ShowWindow and the
// quit request.
#include <algorithm>
#include <string>
#include <vector>

#include "Backend.h"
#include "LostDisplay.h"
#include "OffscreenDrawable.h"
#include "X11Connection.h"
#include "X11Place.h"

using winapi::BOOL;

namespace {
// Never destroyed: the application object, destroyed at exit after every
// function-local static, still destroys its forms' windows then.
std::vector<HWND>& Windows() {
  static auto* windows = new std::vector<HWND>;
  return *windows;
}

// SDL's text input is one switch for the whole application: on while any
// window wants typed text.
void UpdateTextInput() {
  const bool wanted = std::any_of(Windows().begin(), Windows().end(), [](HWND w) { return w->TextInput; });
  if (wanted == (SDL_IsTextInputActive() == SDL_TRUE)) return;
  if (wanted)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}
}  // namespace

namespace backend {

HWND CreateFormWindow(TForm* form, const TFormResource& resource, int width, int height) {
  if (!Application->Initialized())
    throw EPlatformUnavailable("a window was asked for before Application->Initialize()");
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_Window* window = SDL_CreateWindow(form->Caption().c_str(), resource.Left, resource.Top, std::max(1, width),
                                        std::max(1, height), flags);
  if (!window) throw EPlatformUnavailable(std::string("cannot create an OpenGL window: ") + SDL_GetError());
  NoteX11Connection(window);
  NoteWaylandConnection(window);
  auto* handle = new HWND__;
  handle->Window = window;
  handle->Form = form;
  handle->DeviceContext.Window = handle;
  Windows().push_back(handle);
  return handle;
}

void DestroyFormWindow(HWND window) {
  std::erase(Windows(), window);
  if (window->TextInput && !backend::DisplayLost()) UpdateTextInput();
  backend::ForgetOwnDrawable(window->Window);
  // A window that cannot be destroyed safely stays hidden until exit; on a
  // lost display, as it is.
  if (!backend::DisplayLost()) backend::DestroySdlWindow(window->Window);
  delete window;
}

void PlaceFrame(HWND window) {
  if (window->FramePlaced) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window->Window, &top, &left, &bottom, &right) != 0) return;
  if ((top | left | bottom | right) == 0) return;
  window->FramePlaced = true;
  const TFormResource& r = window->Form->Resource();
  int width = 0, height = 0;
  SDL_GetWindowSize(window->Window, &width, &height);
  if (!window->ClientSizeSet) {
    width = std::max(1, r.Width - left - right);
    height = std::max(1, r.Height - top - bottom);
  }
  // SDL moves a window by its frame's corner: the position it is given
  // less the frame's left and top.
  if (MoveResizeX11Window(window->Window, r.Left, r.Top, width, height)) return;
  if (!window->ClientSizeSet) SDL_SetWindowSize(window->Window, width, height);
  SDL_SetWindowPosition(window->Window, r.Left + left, r.Top + top);
}

int WindowUnits(int pixels, int windowSize, int drawableSize) {
  if (windowSize <= 0 || drawableSize <= 0) return std::max(1, pixels);
  const long long units = (static_cast<long long>(pixels) * windowSize + drawableSize / 2) / drawableSize;
  return static_cast<int>(std::clamp<long long>(units, 1, 1 << 30));
}

void SetDrawableSize(HWND window, int width, int height) {
  int windowWidth = 0, windowHeight = 0, drawableWidth = 0, drawableHeight = 0;
  SDL_GetWindowSize(window->Window, &windowWidth, &windowHeight);
  SDL_GL_GetDrawableSize(window->Window, &drawableWidth, &drawableHeight);
  if (drawableWidth == width && drawableHeight == height) return;
  SDL_SetWindowSize(window->Window, WindowUnits(width, windowWidth, drawableWidth),
                    WindowUnits(height, windowHeight, drawableHeight));
}

HWND FindWindow(Uint32 windowId) {
  for (HWND w : Windows())
    if (SDL_GetWindowID(w->Window) == windowId) return w;
  return nullptr;
}

}  // namespace backend

HDC GetDC(HWND hWnd) {
  if (!hWnd) return nullptr;
  ++hWnd->DeviceContextUses;
  return &hWnd->DeviceContext;
}

int ReleaseDC(HWND hWnd, HDC hDC) {
  if (!hWnd || hDC != &hWnd->DeviceContext || hWnd->DeviceContextUses == 0) return 0;
  --hWnd->DeviceContextUses;
  return 1;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  if (!hWnd) return FALSE;
  SDL_Window* window = hWnd->Window;
  const Uint32 flags = SDL_GetWindowFlags(window);
  const BOOL wasVisible = (flags & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
  switch (nCmdShow) {
    case SW_SHOWMAXIMIZED:
      SDL_ShowWindow(window);
      SDL_MaximizeWindow(window);
      // Our own change: the maximise event it brings is no system command.
      // Where SDL records the new state at once (X11) it sends no event for
      // it, and a mark left waiting would swallow the next maximise or
      // restore that the window manager makes.
      if (!(flags & SDL_WINDOW_MAXIMIZED) && !(SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED))
        hWnd->State.OwnStateChangePending = true;
      break;
    case SW_RESTORE: {
      constexpr Uint32 sized = SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED;
      SDL_RestoreWindow(window);
      // Marked, as for the maximise, only when the event is still to come.
      if ((flags & sized) && (SDL_GetWindowFlags(window) & sized)) hWnd->State.OwnStateChangePending = true;
      break;
    }
    case SW_SHOWMINIMIZED: SDL_MinimizeWindow(window); break;
    case SW_HIDE: SDL_HideWindow(window); break;
    default: SDL_ShowWindow(window); break;
  }
  return wasVisible;
}

BOOL IsWindowPresentable(HWND hWnd) {
  if (!hWnd) return FALSE;
  return hWnd->State.Minimized || hWnd->State.Hidden ? FALSE : TRUE;
}

void SetWindowIcon(HWND hWnd, int width, int height, const std::uint8_t* rgba) {
  if (!hWnd || !rgba) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), width, height, 32, width * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(hWnd->Window, icon);
  SDL_FreeSurface(icon);
}

void SetTextInput(HWND hWnd, bool bOn) {
  if (!hWnd || hWnd->TextInput == bOn) return;
  hWnd->TextInput = bOn;
  UpdateTextInput();
}

void PostQuitMessage(int /*nExitCode*/) { TApplicationBookkeeping::PostQuit(); }
