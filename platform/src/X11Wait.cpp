// The message loop's wait for a timer's next tick on X11. SDL's wait pumps
// the display's connection before it sleeps and its pump reads the socket
// a dozen times over, each read finding nothing while nothing happens:
// most of what a minimised spinning viewer costs, at 100 ticks a second.
// Here, when SDL has nothing queued, the wait flushes the connection and
// polls its socket alone until the tick is due; only input on it (or a
// signal) hands the wait back to SDL, which then reads what came. SDL's
// own wake-up (an event pushed from another thread) is a message to one of
// its windows on the same connection, so it ends this wait too. A signal
// SDL turns into a quit request, and what SDL's pump does on a clock of its
// own (a focus change it settles late), are seen only by SDL's pump: at
// least every kSdlWaitMs the wait is SDL's own, so neither is held back
// longer than that while a timer keeps ticking. The functions come from
// the Xlib SDL loaded (RTLD_NOLOAD).
#include <poll.h>

#include <cstdint>

#include "X11Errors.h"
#include "X11Runtime.h"

namespace {

using TFlush = int (*)(Display*);
using TEventsQueued = int (*)(Display*, int);

struct TConnection {
  Display* Connection = nullptr;
  int Socket = -1;
  TFlush Flush = nullptr;
  TEventsQueued EventsQueued = nullptr;
  // The number the next request was to have at the last flush: while it
  // still is, nothing has been queued since, and the wait flushes nothing
  // (Xlib's flush reads the socket twice, found empty at every tick).
  unsigned long FlushedUpTo = 0;
} gConnection;

constexpr std::uint64_t kSdlWaitMs = 50;
std::uint64_t gLastSdlWait = 0;

}  // namespace

namespace backend {

void NoteX11Connection(SDL_Window* window) {
  if (gConnection.Connection) return;
  TX11Window x11;
  if (!X11WindowOf(window, x11)) return;
  const auto flush = XlibFunction<TFlush>("XFlush");
  const auto eventsQueued = XlibFunction<TEventsQueued>("XEventsQueued");
  const auto connectionNumber = XlibFunction<int (*)(Display*)>("XConnectionNumber");
  if (!flush || !eventsQueued || !connectionNumber) return;
  gConnection = {x11.Connection, connectionNumber(x11.Connection), flush, eventsQueued};
}

void ForgetX11Connection() { gConnection = {}; }

int WaitForX11Input(int timeoutMs) {
  if (!gConnection.Connection || timeoutMs <= 0) return -1;
  const std::uint64_t now = SDL_GetTicks64();
  if (now - gLastSdlWait >= kSdlWaitMs) {
    gLastSdlWait = now;
    return -1;
  }
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return 1;
  // NextRequest reads the display's request counter: no call, no I/O.
  if (const unsigned long next = NextRequest(gConnection.Connection); next != gConnection.FlushedUpTo) {
    gConnection.Flush(gConnection.Connection);
    gConnection.FlushedUpTo = next;
  }
  // Events Xlib has read already are not on the socket any more.
  if (gConnection.EventsQueued(gConnection.Connection, QueuedAlready) > 0) return 1;
  pollfd socket{gConnection.Socket, POLLIN, 0};
  const int ready = poll(&socket, 1, timeoutMs);
  return ready == 0 ? 0 : 1;
}

}  // namespace backend
