// The lost display. On Wayland SDL turns a broken connection into a quit
// request, the same as the session's end: the connection's error tells the
// two apart. On X11 the loss is Xlib's I/O error (X11Connection.cpp). The
// Wayland client library is the copy SDL loaded (RTLD_NOLOAD).
//
// A compositor that goes while SDL waits inside its Wayland driver (in
// libdecor's dispatch) may leave that wait spinning for ever, and the loop
// never looks again. So a watch thread polls the connection for the hang-up
// alone (reading nothing), and when the loop has not noted the loss a grace
// time after it, says so and ends the process with exit code 1: Finalize
// cannot run on a thread that never comes back.
#include "LostDisplay.h"

#include "WaylandWait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <link.h>
#include <poll.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Forms.h"

namespace {

std::string* gLost = nullptr;  // never destroyed
std::atomic<bool> gNoted{false};
void* gWayland = nullptr;  // the wl_display of SDL's windows

constexpr int kGraceMs = 2000;

// The watch on the Wayland connection, and what stops it. Never destroyed:
// a program that ends without Finalize leaves the thread to the process's
// end.
struct TWatch {
  std::thread Thread;
  int Stop = -1;  // an eventfd
};
TWatch& gWatch = *new TWatch;

std::string WaylandName() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name && *name ? name : "wayland-0";
}

void Watch(int connection, int stop) {
  pollfd fds[2] = {{connection, 0, 0}, {stop, POLLIN, 0}};
  while (poll(fds, 2, -1) < 0 && errno == EINTR) {
  }
  if (fds[1].revents || !(fds[0].revents & (POLLHUP | POLLERR))) return;
  pollfd wait{stop, POLLIN, 0};
  if (poll(&wait, 1, kGraceMs) != 0 || gNoted) return;
  backend::RunDisplayLostHooks();
  const std::string message =
      std::string(program_invocation_short_name) + ": lost the display " + WaylandName() + " (its server went away)\n";
  if (write(STDERR_FILENO, message.data(), message.size()) < 0) _exit(1);
  _exit(1);
}

void* WaylandFunction(const char* name) {
  void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return nullptr;
  void* function = dlsym(library, name);
  // The handle only counts a reference to a library that stays loaded.
  dlclose(library);
  return function;
}

// Holds a reference to libdecor and its decoration plugin, loaded by SDL
// with its first Wayland window: SDL unloads them when it stops, and the
// memory the plugin's font and drawing libraries keep would then outlive
// the globals that point to it, unnamed for a leak checker.
void KeepLibdecorLoaded() {
  std::vector<std::string> modules;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t /*size*/, void* found) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("/libdecor") != std::string::npos) static_cast<std::vector<std::string>*>(found)->push_back(name);
        return 0;
      },
      &modules);
  // Never closed: the reference is the point.
  for (const std::string& module : modules) static_cast<void>(dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD));
}

// The hooks of AddDisplayLostHook. Never destroyed: a hook may run at the
// process's end. Recursive: a hook may add or remove one.
struct THooks {
  std::recursive_mutex Mutex;
  std::vector<std::pair<int, std::function<void()>>> List;
  int Next = 0;
};
THooks& gHooks = *new THooks;

}  // namespace

int AddDisplayLostHook(std::function<void()> Hook) {
  const std::lock_guard lock(gHooks.Mutex);
  gHooks.List.emplace_back(++gHooks.Next, std::move(Hook));
  return gHooks.Next;
}

void RemoveDisplayLostHook(int Id) {
  const std::lock_guard lock(gHooks.Mutex);
  std::erase_if(gHooks.List, [Id](const auto& hook) { return hook.first == Id; });
}

namespace backend {

void RunDisplayLostHooks() {
  const std::lock_guard lock(gHooks.Mutex);
  // A copy: a hook that removes itself leaves the rest to run.
  const auto hooks = gHooks.List;
  for (const auto& [id, hook] : hooks) {
    try {
      if (hook) hook();
    } catch (...) {  // the process ends anyway; the next hook still runs
    }
  }
}

void NoteLostDisplay(const std::string& name) {
  if (gLost && !gLost->empty()) return;
  if (!gLost) gLost = new std::string;
  *gLost = "lost the display " + name + " (its server went away)";
  gNoted = true;
}

void NoteWaylandConnection(SDL_Window* window) {
  if (gWayland) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
  gWayland = info.info.wl.display;
  KeepLibdecorLoaded();
  const auto getFd = reinterpret_cast<int (*)(void*)>(WaylandFunction("wl_display_get_fd"));
  gWatch.Stop = getFd ? eventfd(0, EFD_CLOEXEC) : -1;
  if (gWatch.Stop >= 0) gWatch.Thread = std::thread(Watch, getFd(gWayland), gWatch.Stop);
  NoteWaylandWait();
}

void* NotedWaylandDisplay() { return gWayland; }

void CheckWaylandConnection() {
  if (!gWayland || DisplayLost()) return;
  static const auto getError = reinterpret_cast<int (*)(void*)>(WaylandFunction("wl_display_get_error"));
  static const auto getFd = reinterpret_cast<int (*)(void*)>(WaylandFunction("wl_display_get_fd"));
  if (!getError || !getFd) return;
  pollfd socket{getFd(gWayland), 0, 0};
  const bool hungUp = poll(&socket, 1, 0) > 0 && (socket.revents & (POLLHUP | POLLERR)) != 0;
  if (!hungUp && getError(gWayland) == 0) return;
  NoteLostDisplay(WaylandName());
}

const std::string& LostDisplayMessage() {
  static const std::string none;
  return gLost ? *gLost : none;
}

bool DisplayLost() { return gLost && !gLost->empty(); }

void ForgetWaylandConnection() {
  ForgetWaylandWait();
  gWayland = nullptr;
  if (gWatch.Stop < 0) return;
  const std::uint64_t one = 1;
  if (write(gWatch.Stop, &one, sizeof one) < 0) std::perror("the Wayland connection's watch");
  if (gWatch.Thread.joinable()) gWatch.Thread.join();
  close(gWatch.Stop);
  gWatch.Stop = -1;
}

}  // namespace backend
