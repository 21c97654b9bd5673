// A form's window moved and sized in one request to an X11 window manager.
// SDL 2 sends a move and a size as two requests and, after each, polls the
// window's geometry (sleeping 10 ms between looks) until the window manager
// has applied it: placing a newly shown window that way holds its first
// frame back by the window manager's two answers and a sleep. Here the one
// request goes out and nothing waits; SDL learns the new geometry from the
// configure event, which the message loop turns into WM_SIZE as for any
// other size change. The function comes from the Xlib SDL loaded
// (RTLD_NOLOAD): the program has no link-time dependency on it.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include "X11Errors.h"

namespace {

using TMoveResizeWindow = int (*)(Display*, Window, int, int, unsigned, unsigned);
using TFlush = int (*)(Display*);

}  // namespace

namespace backend {

bool MoveResizeX11Window(SDL_Window* window, int x, int y, int width, int height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return false;
  auto moveResize = reinterpret_cast<TMoveResizeWindow>(dlsym(xlib, "XMoveResizeWindow"));
  auto flush = reinterpret_cast<TFlush>(dlsym(xlib, "XFlush"));
  // The handle only counts a reference to a library that stays loaded.
  dlclose(xlib);
  if (!moveResize || !flush) return false;
  moveResize(info.info.x11.display, info.info.x11.window, x, y, static_cast<unsigned>(width),
             static_cast<unsigned>(height));
  flush(info.info.x11.display);
  return true;
}

}  // namespace backend
