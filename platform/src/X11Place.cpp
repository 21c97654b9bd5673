// A form's window moved and sized in one request to an X11 window manager.
// SDL 2 sends a move and a size as two requests and, after each, polls the
// window's geometry (sleeping 10 ms between looks) until the window manager
// has applied it: placing a newly shown window that way holds its first
// frame back by the window manager's two answers and a sleep. Here the one
// request goes out and nothing waits; SDL learns the new geometry from the
// configure event, which the message loop turns into WM_SIZE as for any
// other size change. The function comes from the Xlib SDL loaded
// (RTLD_NOLOAD): the program has no link-time dependency on it.
#include "X11Place.h"
#include "X11Runtime.h"

namespace {

using TMoveResizeWindow = int (*)(Display*, Window, int, int, unsigned, unsigned);
using TFlush = int (*)(Display*);

}  // namespace

namespace backend {

bool MoveResizeX11Window(SDL_Window* window, int x, int y, int width, int height) {
  TX11Window x11;
  if (!X11WindowOf(window, x11)) return false;
  const auto moveResize = XlibFunction<TMoveResizeWindow>("XMoveResizeWindow");
  const auto flush = XlibFunction<TFlush>("XFlush");
  if (!moveResize || !flush) return false;
  moveResize(x11.Connection, x11.Id, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  flush(x11.Connection);
  return true;
}

}  // namespace backend
