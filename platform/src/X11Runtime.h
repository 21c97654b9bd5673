// What the platform's X11 pieces (X11Connection.cpp, X11Dialog.cpp,
// X11Errors.cpp, X11Place.cpp, X11Wait.cpp) share: the X side of an SDL window, and Xlib's functions
// taken from the copy SDL loaded (RTLD_NOLOAD), so that the program has no
// link-time dependency on Xlib. Includes Xlib's headers: only those files
// include it, since Xlib's macros clash with the platform's names.
#pragma once

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <SDL.h>
#include <SDL_syswm.h>

namespace backend {

// The connection and X window of an SDL window.
struct TX11Window {
  Display* Connection = nullptr;
  Window Id = 0;
};

// False where the window is not an X11 one (another driver, or none).
inline bool X11WindowOf(SDL_Window* window, TX11Window& x11) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  x11 = {info.info.x11.display, info.info.x11.window};
  return true;
}

// The Xlib function of that name, of type F; null where Xlib is not loaded
// (no X11 driver) or has no such function.
template <class F>
F XlibFunction(const char* name) {
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return nullptr;
  auto function = reinterpret_cast<F>(dlsym(xlib, name));
  // The handle only counts a reference to a library that stays loaded.
  dlclose(xlib);
  return function;
}

// The connection of SDL's windows as the message loop's wait uses it
// (X11Connection.h): Connection is null until a window's was noted.
struct TX11Connection {
  Display* Connection = nullptr;
  int Socket = -1;
  int (*Flush)(Display*) = nullptr;
  int (*EventsQueued)(Display*, int) = nullptr;
  // The number the next request was to have at the last flush: while it
  // still is, nothing has been queued since, and the wait flushes nothing
  // (Xlib's flush reads the socket twice, found empty at every tick).
  unsigned long FlushedUpTo = 0;
  // Readable once an event has been pushed from a thread other than the
  // user-interface one (an eventfd; -1 where none could be made).
  int Wake = -1;
};
TX11Connection& NotedX11Connection();

}  // namespace backend
