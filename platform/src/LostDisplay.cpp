// The lost display. On Wayland SDL turns a broken connection into a quit
// request, the same as the session's end: the connection's error tells the
// two apart. On X11 the loss is Xlib's I/O error (X11Connection.cpp). The
// Wayland client library is the copy SDL loaded (RTLD_NOLOAD).
#include "LostDisplay.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <cstdlib>

namespace {

std::string* gLost = nullptr;  // never destroyed
void* gWayland = nullptr;      // the wl_display of SDL's windows

void* WaylandFunction(const char* name) {
  void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return nullptr;
  void* function = dlsym(library, name);
  // The handle only counts a reference to a library that stays loaded.
  dlclose(library);
  return function;
}

}  // namespace

namespace backend {

void NoteLostDisplay(const std::string& name) {
  if (gLost && !gLost->empty()) return;
  if (!gLost) gLost = new std::string;
  *gLost = "lost the display " + name + " (its server went away)";
}

void NoteWaylandConnection(SDL_Window* window) {
  if (gWayland) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND)
    gWayland = info.info.wl.display;
}

void CheckWaylandConnection() {
  if (!gWayland || DisplayLost()) return;
  static const auto getError = reinterpret_cast<int (*)(void*)>(WaylandFunction("wl_display_get_error"));
  static const auto getFd = reinterpret_cast<int (*)(void*)>(WaylandFunction("wl_display_get_fd"));
  if (!getError || !getFd) return;
  pollfd socket{getFd(gWayland), 0, 0};
  const bool hungUp = poll(&socket, 1, 0) > 0 && (socket.revents & (POLLHUP | POLLERR)) != 0;
  if (!hungUp && getError(gWayland) == 0) return;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  NoteLostDisplay(name && *name ? name : "wayland-0");
}

const std::string& LostDisplayMessage() {
  static const std::string none;
  return gLost ? *gLost : none;
}

bool DisplayLost() { return gLost && !gLost->empty(); }

void ForgetWaylandConnection() { gWayland = nullptr; }

}  // namespace backend
