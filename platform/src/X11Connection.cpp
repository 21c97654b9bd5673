// The X connection of SDL's windows, noted from the first X11 window for
// the message loop's wait (X11Wait.cpp) and forgotten when SDL stops. The
// functions come from the Xlib SDL loaded (RTLD_NOLOAD).
#include "X11Connection.h"

#include "X11Runtime.h"

namespace {

backend::TX11Connection gConnection;

}  // namespace

namespace backend {

TX11Connection& NotedX11Connection() { return gConnection; }

void NoteX11Connection(SDL_Window* window) {
  if (gConnection.Connection) return;
  TX11Window x11;
  if (!X11WindowOf(window, x11)) return;
  const auto flush = XlibFunction<int (*)(Display*)>("XFlush");
  const auto eventsQueued = XlibFunction<int (*)(Display*, int)>("XEventsQueued");
  const auto connectionNumber = XlibFunction<int (*)(Display*)>("XConnectionNumber");
  if (!flush || !eventsQueued || !connectionNumber) return;
  gConnection = {x11.Connection, connectionNumber(x11.Connection), flush, eventsQueued};
}

void ForgetX11Connection() { gConnection = {}; }

}  // namespace backend
