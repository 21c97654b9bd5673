// The X connection of SDL's windows, noted from the first X11 window for
// the message loop's wait (X11Wait.cpp) and forgotten when SDL stops, and
// the wait's wake-up for events pushed from other threads.
//
// SDL wakes its own wait for an event pushed from another thread, but the
// wait on the connection's socket is not SDL's: a watch on SDL's events,
// which runs in the pushing thread, makes a descriptor the wait polls too
// readable whenever the event comes from a thread other than the user
// interface's. An I/O error on the connection (the X server went away)
// ends the process with a message that names the display, after the
// program's display-lost hooks. The functions come from the Xlib
// SDL loaded (RTLD_NOLOAD).
#include "X11Connection.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "LostDisplay.h"
#include "X11Runtime.h"

namespace {

backend::TX11Connection gConnection;
std::thread::id gUiThread;

// The X server went away. Xlib's state is undefined once this returns
// (a program that went on, even only to Finalize, was seen to corrupt its
// heap), and nothing that talks to the display may run any more: the
// process ends here, as Xlib's own handler ends it, with exit code 1 and a
// message that names the display. Nothing is flushed that could touch it.
int ConnectionLost(Display* display) {
  const auto displayString = backend::XlibFunction<char* (*)(Display*)>("XDisplayString");
  const char* name = displayString ? displayString(display) : nullptr;
  backend::NoteLostDisplay(name && *name ? name : "(X11)");
  // The program's own work that needs no display (files being written).
  backend::RunDisplayLostHooks();
  std::fflush(stdout);
  const std::string message = std::string(program_invocation_short_name) + ": " + backend::LostDisplayMessage() + "\n";
  if (write(STDERR_FILENO, message.data(), message.size()) < 0) _exit(1);
  _exit(1);
}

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
  // Losing the server ends the process with a message of ours.
  using TIoHandler = int (*)(Display*);
  if (const auto setIoHandler = XlibFunction<TIoHandler (*)(TIoHandler)>("XSetIOErrorHandler"))
    setIoHandler(ConnectionLost);
}

void ForgetX11Connection() {
  if (gConnection.Wake >= 0) {
    SDL_DelEventWatch(WakeTheWait, nullptr);
    close(gConnection.Wake);
  }
  gConnection = {};
}

}  // namespace backend
