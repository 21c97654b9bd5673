// The message loop's wait on Wayland. SDL 2.26's own wait leaks a protocol
// object each time an event arrives while it waits: it wakes itself with a
// round trip to the compositor (wl_display_sync) whose callback it never
// destroys, so every pointer move, key and focus change during a wait left
// an 80-byte wl_callback behind for good (a drag, ten of them). So on
// Wayland the loop never enters SDL's wait: it pumps SDL without waiting
// and waits here on the connection's socket.
//
// The wait follows the protocol's rules for a reader of the socket: events
// already read into the queue (by Mesa in a swap, say) are SDL's to
// dispatch at once; only with none pending does it poll; and requests the
// socket would not take yet are flushed as soon as it will. The reading itself
// stays SDL's, in its pump. An event pushed from another thread, which SDL
// would wake its own wait for, makes a descriptor the wait polls readable
// (as on X11, X11Connection.cpp). What SDL's pump does on a clock of its
// own is never held back long: a signal's quit request and focus changes
// within kTurnMs, key repeat within kRepeatTurnMs while a key is held. The
// functions come from the Wayland client library SDL loaded (RTLD_NOLOAD).
#include "WaylandWait.h"

#include <SDL.h>
#include <dlfcn.h>
#include <poll.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <thread>

#include "LostDisplay.h"

namespace {

constexpr int kTurnMs = 100;
constexpr int kRepeatTurnMs = 10;

struct TWayland {
  int (*GetFd)(void*) = nullptr;
  int (*Flush)(void*) = nullptr;
  int (*PrepareRead)(void*) = nullptr;
  void (*CancelRead)(void*) = nullptr;
  bool Complete() const { return GetFd && Flush && PrepareRead && CancelRead; }
};

struct TWait {
  TWayland Wayland;
  void* Display = nullptr;
  int Wake = -1;  // an eventfd
  std::thread::id UiThread;
};
TWait& gWait = *new TWait;  // never destroyed

template <class F>
F Function(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

int WakeTheWait(void* /*userdata*/, SDL_Event* /*event*/) {
  if (std::this_thread::get_id() != gWait.UiThread) {
    const std::uint64_t one = 1;
    // A full counter is readable already.
    if (write(gWait.Wake, &one, sizeof one) < 0) return 1;
  }
  return 1;
}

bool KeyHeld() {
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  return keys && std::any_of(keys, keys + count, [](Uint8 k) { return k != 0; });
}

}  // namespace

namespace backend {

void NoteWaylandWait() {
  if (gWait.Display) return;
  void* display = NotedWaylandDisplay();
  if (!display) return;
  void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return;
  TWayland w;
  w.GetFd = Function<int (*)(void*)>(library, "wl_display_get_fd");
  w.Flush = Function<int (*)(void*)>(library, "wl_display_flush");
  w.PrepareRead = Function<int (*)(void*)>(library, "wl_display_prepare_read");
  w.CancelRead = Function<void (*)(void*)>(library, "wl_display_cancel_read");
  // The handle only counts a reference to a library that stays loaded.
  dlclose(library);
  if (!w.Complete()) return;
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) return;
  gWait.Wayland = w;
  gWait.Display = display;
  gWait.Wake = wake;
  gWait.UiThread = std::this_thread::get_id();
  SDL_AddEventWatch(WakeTheWait, nullptr);
}

void ForgetWaylandWait() {
  if (!gWait.Display) return;
  SDL_DelEventWatch(WakeTheWait, nullptr);
  close(gWait.Wake);
  gWait = {};
}

bool WaitsOnWayland() { return gWait.Display != nullptr; }

int WaitForWaylandInput(int timeoutMs) {
  if (!gWait.Display) return 1;
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return 1;
  const TWayland& w = gWait.Wayland;
  // Requests the socket could not take yet (a busy compositor reads late)
  // are sent as soon as it can: a box's first frame must not wait in our
  // buffer for the next event, as it did in SDL's wait, which polls for
  // input alone.
  const bool unsent = w.Flush(gWait.Display) < 0 && errno == EAGAIN;
  // Events read already wait in the queue, not on the socket.
  if (w.PrepareRead(gWait.Display) != 0) return 1;
  const int turn = KeyHeld() ? kRepeatTurnMs : kTurnMs;
  const int wait = timeoutMs < 0 ? turn : std::min(timeoutMs, turn);
  const short events = unsent ? POLLIN | POLLOUT : POLLIN;
  pollfd ready[2] = {{w.GetFd(gWait.Display), events, 0}, {gWait.Wake, POLLIN, 0}};
  const int polled = poll(ready, 2, wait);
  w.CancelRead(gWait.Display);
  if (polled == 0) return 0;
  if (ready[0].revents & POLLOUT) w.Flush(gWait.Display);
  if (polled > 0 && (ready[1].revents & POLLIN)) {
    std::uint64_t count = 0;
    if (read(gWait.Wake, &count, sizeof count) < 0) return 1;
  }
  return 1;
}

}  // namespace backend
