// The X connection of SDL's windows, noted from the first X11 window for
// the message loop's wait (X11Wait.cpp) and forgotten when SDL stops, and
// the wait's wake-up for events pushed from other threads.
//
// SDL wakes its own wait for an event pushed from another thread, but the
// wait on the connection's socket is not SDL's: a watch on SDL's events,
// which runs in the pushing thread, makes a descriptor the wait polls too
// readable whenever the event comes from a thread other than the user
// interface's. An I/O error on the connection (the X server went away)
// notes the display lost (LostDisplay.h). The functions come from the Xlib
// SDL loaded (RTLD_NOLOAD).
#include "X11Connection.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

#include "LostDisplay.h"
#include "X11Runtime.h"

namespace {

backend::TX11Connection gConnection;
std::thread::id gUiThread;

// The X server went away: noted, and the loop ends; Xlib's calls on the
// connection return at once from now on.
int ConnectionLost(Display* display) {
  const auto displayString = backend::XlibFunction<char* (*)(Display*)>("XDisplayString");
  const char* name = displayString ? displayString(display) : nullptr;
  backend::NoteLostDisplay(name && *name ? name : "(X11)");
  return 0;
}

// In place of Xlib's exit: the program ends its own way (Run fails).
void DoNotExit(Display* /*display*/, void* /*data*/) {}

int WakeTheWait(void* /*userdata*/, SDL_Event* /*event*/) {
  if (std::this_thread::get_id() != gUiThread) {
    const std::uint64_t one = 1;
    // A full counter is readable already.
    if (write(gConnection.Wake, &one, sizeof one) < 0) return 1;
  }
  return 1;
}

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
  // Without a wake-up the wait would hold back events pushed from other
  // threads: it is then always SDL's.
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) return;
  gConnection = {x11.Connection, connectionNumber(x11.Connection), flush, eventsQueued, 0, wake};
  gUiThread = std::this_thread::get_id();
  SDL_AddEventWatch(WakeTheWait, nullptr);
  // Losing the server ends the loop rather than the process, where Xlib
  // lets a program do that (libX11 1.7 and later); elsewhere Xlib's own
  // message and exit stay.
  using TIoHandler = int (*)(Display*);
  using TExitHandler = void (*)(Display*, void*);
  const auto setExitHandler = XlibFunction<void (*)(Display*, TExitHandler, void*)>("XSetIOErrorExitHandler");
  const auto setIoHandler = XlibFunction<TIoHandler (*)(TIoHandler)>("XSetIOErrorHandler");
  if (setExitHandler && setIoHandler) {
    setIoHandler(ConnectionLost);
    setExitHandler(x11.Connection, DoNotExit, nullptr);
  }
}

void ForgetX11Connection() {
  if (gConnection.Wake >= 0) {
    SDL_DelEventWatch(WakeTheWait, nullptr);
    close(gConnection.Wake);
  }
  gConnection = {};
}

}  // namespace backend
