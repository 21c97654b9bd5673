// Late X errors about windows the platform has destroyed.
//
// SDL 2 on X11 wakes its own event wait by sending a client message to one
// of the program's windows (the newest) on a second X connection of its
// own; it does so for every event that arrives while the loop waits. When
// that event makes the program destroy the window (a box closed by Alt+F4,
// a form closed by a key), the wake-up was sent first, but on the other
// connection: the X server may run the window's destruction, which comes on
// the main connection, before it, and answers the wake-up with BadWindow.
// That error is read on the next wake-up, and Xlib's default handler ends
// the program. So X_SendEvent failing with BadWindow on a window destroyed
// here is dropped; every other error goes on to the handler found.
//
// Xlib is the copy SDL loads (loaded here first, as SDL will find it): the
// program has no link-time dependency on it.
#include "X11Errors.h"

#include "X11Runtime.h"
// After Xlib.h, which it needs.
#include <X11/Xproto.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using TErrorHandler = int (*)(Display*, XErrorEvent*);
using TSetErrorHandler = TErrorHandler (*)(TErrorHandler);

TErrorHandler gNextHandler = nullptr;
bool gInstalled = false;
int gDropped = 0;

// The X windows of SDL windows destroyed so far; X does not hand out a
// client's window ids again while ids remain, and windows are few.
std::vector<unsigned long>& DestroyedWindows() {
  static auto* windows = new std::vector<unsigned long>;
  return *windows;
}

int FilterError(Display* display, XErrorEvent* error) {
  const auto& destroyed = DestroyedWindows();
  if (error->error_code == BadWindow && error->request_code == X_SendEvent &&
      std::find(destroyed.begin(), destroyed.end(), error->resourceid) != destroyed.end()) {
    ++gDropped;
    return 0;
  }
  return gNextHandler ? gNextHandler(display, error) : 0;
}

}  // namespace

namespace backend {

void InstallX11ErrorFilter() {
  if (gInstalled) return;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return;
  // Stays loaded: the filter lives in Xlib's state for the process's life.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
  if (!xlib) return;
  auto setHandler = reinterpret_cast<TSetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
  if (!setHandler) return;
  gNextHandler = setHandler(FilterError);
  gInstalled = true;
}

void NoteDestroyedWindow(SDL_Window* window) {
  if (!gInstalled || !window) return;
  TX11Window x11;
  if (X11WindowOf(window, x11)) DestroyedWindows().push_back(x11.Id);
}

int DroppedX11Errors() { return gDropped; }

}  // namespace backend
