// Under a real X server: a wake-up that SDL sends to its newest window on
// its second X connection, run by the server only once the window has been
// destroyed on the main connection, does not end the program; other X
// errors still reach the error handler in place.
//
// The order the X server may pick under load is forced with a server grab
// on the main connection: the wake-up waits in the server until the window
// is gone. Xlib reads the BadWindow answer on the second connection with
// the next wake-up, which goes to the window kept.
//
// Exit code 0 when every check holds; each failure is printed.
#include <SDL.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "Backend.h"
#include "X11Errors.h"
#include "late_wakeup_x11.h"

namespace {

int gFailures = 0;

void Check(bool ok, const char* what) {
  std::fprintf(stderr, "%s: %s\n", ok ? "ok" : "FAIL", what);
  if (!ok) ++gFailures;
}

// Whether thread tid is blocked waiting on a descriptor.
bool Blocked(long tid) {
  std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long call = -1;
  f >> call;
  return call == SYS_poll || call == SYS_ppoll || call == SYS_select || call == SYS_pselect6;
}

// Waits for an event, while another thread pushes one as soon as the wait
// blocks: SDL then sends its wake-up to its newest window.
void PushDuringWait() {
  const long self = syscall(SYS_gettid);
  std::thread pusher([self] {
    for (int i = 0; i < 2000 && !Blocked(self); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
  });
  SDL_Event event;
  SDL_WaitEventTimeout(&event, 500);
  pusher.join();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace

int main() {
  xside::RecordErrors();
  Application->Initialize();
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11") {
    std::fprintf(stderr, "FAIL: SDL runs on %s, not x11\n", SDL_GetCurrentVideoDriver());
    return 1;
  }
  SDL_Window* kept = SDL_CreateWindow("kept", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);

  unsigned long gone = 0;
  bool seen = false;
  // A round fails to provoke the late wake-up only when the push came
  // before the wait: then it is tried again.
  for (int round = 0; round < 5 && !seen; ++round) {
    SDL_Window* newest = SDL_CreateWindow("newest", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    gone = xside::XWindowOf(newest);
    xside::Grab(kept);
    PushDuringWait();
    backend::DestroySdlWindow(newest);
    xside::Ungrab(kept);
    for (int i = 0; i < 20 && !seen; ++i) {
      PushDuringWait();
      seen = backend::DroppedX11Errors() > 0 || xside::SendEventBadWindows(gone) > 0;
    }
  }
  Check(seen, "the late wake-up to a destroyed window was answered with BadWindow");
  Check(xside::SendEventBadWindows(gone) == 0, "that BadWindow did not reach the error handler");
  Check(backend::DroppedX11Errors() >= 1, "the platform dropped it");

  // An id that never was a window of ours: its error goes on.
  const unsigned long never = xside::XWindowOf(kept) + 0x1000;
  xside::SendToNoWindow(kept, never);
  Check(xside::SendEventBadWindows(never) == 1, "BadWindow for a window never ours reached the error handler");

  SDL_DestroyWindow(kept);
  std::fprintf(stderr, gFailures ? "failed\n" : "pass\n");
  return gFailures ? 1 : 0;
}
