// The message loop's wait for a timer's next tick on X11. SDL's wait pumps
// the display's connection before it sleeps and its pump reads the socket
// a dozen times over, each read finding nothing while nothing happens:
// most of what a minimised spinning viewer costs, at 100 ticks a second.
// Here, when SDL has nothing queued, the wait flushes the connection and
// polls its socket alone until the tick is due; only input on it (or a
// signal) hands the wait back to SDL, which then reads what came. An event
// pushed from another thread, for which SDL would wake its own wait, makes
// the connection's wake-up readable (X11Connection.cpp), which the wait
// polls too. A signal
// SDL turns into a quit request, and what SDL's pump does on a clock of its
// own (a focus change it settles late), are seen only by SDL's pump: at
// least every kSdlWaitMs the wait is SDL's own, so neither is held back
// longer than that while a timer keeps ticking. The functions come from
// the Xlib SDL loaded (RTLD_NOLOAD).
#include "X11Wait.h"

#include <poll.h>
#include <unistd.h>

#include <cstdint>

#include "X11Runtime.h"

namespace {

constexpr std::uint64_t kSdlWaitMs = 50;
std::uint64_t gLastSdlWait = 0;

}  // namespace

namespace backend {

int WaitForX11Input(int timeoutMs) {
  TX11Connection& connection = NotedX11Connection();
  if (!connection.Connection || timeoutMs <= 0) return -1;
  const std::uint64_t now = SDL_GetTicks64();
  if (now - gLastSdlWait >= kSdlWaitMs) {
    gLastSdlWait = now;
    return -1;
  }
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return 1;
  // NextRequest reads the display's request counter: no call, no I/O.
  if (const unsigned long next = NextRequest(connection.Connection); next != connection.FlushedUpTo) {
    connection.Flush(connection.Connection);
    connection.FlushedUpTo = next;
  }
  // Events Xlib has read already are not on the socket any more.
  if (connection.EventsQueued(connection.Connection, QueuedAlready) > 0) return 1;
  pollfd ready[2] = {{connection.Socket, POLLIN, 0}, {connection.Wake, POLLIN, 0}};
  if (poll(ready, 2, timeoutMs) == 0) return 0;
  if (ready[1].revents & POLLIN) {
    std::uint64_t count = 0;
    if (read(connection.Wake, &count, sizeof count) < 0) return 1;
  }
  return 1;
}

}  // namespace backend
