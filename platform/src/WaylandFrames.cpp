// Destroying an SDL window safely, also on Wayland with libdecor.
//
// SDL 2.26 on Wayland with libdecor (client-side title bars: weston, GNOME)
// leaks the libdecor frame of a destroyed window: the frame keeps its
// toplevel, the keyboard focus goes to that dead toplevel, and the next
// configure event for it calls into freed window data and crashes. So,
// before SDL_DestroyWindow, the window is hidden and its frame released
// here, at once and with no event pumped in between. The frame is only
// released when every check holds: the toplevel's listener lies in libdecor,
// its user data is a libdecor frame, and that frame's toplevel is this one.
// If a check fails on a libdecor window, the window is kept hidden instead
// (the caller may reuse it). SDL 2.28.5 and later release the frame
// themselves; there the window is destroyed as is.
//
// libdecor and libwayland-client are loaded by SDL itself; their symbols
// are looked up in the copies already loaded (RTLD_NOLOAD), so the program
// has no link-time dependency on either.
#include <dlfcn.h>

#include <cstring>

#include "Backend.h"
#include "X11Errors.h"

#include <SDL_syswm.h>

namespace {

struct TLibdecor {
  using GetListener = const void* (*)(void* proxy);
  using GetUserData = void* (*)(void* proxy);
  using FrameToplevel = void* (*)(void* frame);
  using FrameUnref = void (*)(void* frame);
  GetListener ProxyGetListener = nullptr;
  GetUserData ProxyGetUserData = nullptr;
  FrameToplevel FrameGetXdgToplevel = nullptr;
  FrameUnref FrameUnrefFn = nullptr;
  bool Complete() const { return ProxyGetListener && ProxyGetUserData && FrameGetXdgToplevel && FrameUnrefFn; }
};

template <class F>
F Symbol(void* library, const char* name) {
  return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}

// Looked up again each time: libdecor is loaded only once SDL's Wayland
// driver decides to use it, and windows are destroyed rarely.
TLibdecor LoadedLibdecor() {
  TLibdecor l;
  void* wayland = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
  void* decor = dlopen("libdecor-0.so.0", RTLD_LAZY | RTLD_NOLOAD);
  l.ProxyGetListener = Symbol<TLibdecor::GetListener>(wayland, "wl_proxy_get_listener");
  l.ProxyGetUserData = Symbol<TLibdecor::GetUserData>(wayland, "wl_proxy_get_user_data");
  l.FrameGetXdgToplevel = Symbol<TLibdecor::FrameToplevel>(decor, "libdecor_frame_get_xdg_toplevel");
  l.FrameUnrefFn = Symbol<TLibdecor::FrameUnref>(decor, "libdecor_frame_unref");
  // The handles only count references to libraries that stay loaded.
  if (wayland) dlclose(wayland);
  if (decor) dlclose(decor);
  return l;
}

// Whether address lies in a loaded object whose file name contains part.
bool LiesIn(const void* address, const char* part) {
  Dl_info info{};
  return address && dladdr(address, &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, part);
}

bool SdlReleasesFramesItself() {
  SDL_version v;
  SDL_GetVersion(&v);
  return SDL_VERSIONNUM(v.major, v.minor, v.patch) >= SDL_VERSIONNUM(2, 28, 5);
}

enum class TFrame { NotLibdecor, Released, Unsafe };

// On a hidden Wayland window: releases the libdecor frame of its toplevel.
TFrame ReleaseLibdecorFrame(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return TFrame::NotLibdecor;
  void* toplevel = info.info.wl.xdg_toplevel;
  if (!toplevel) return TFrame::NotLibdecor;
  const TLibdecor l = LoadedLibdecor();
  if (!l.ProxyGetListener) return TFrame::Unsafe;
  // A toplevel that SDL drives itself (server-side decorations) is safe.
  if (!LiesIn(l.ProxyGetListener(toplevel), "libdecor")) return TFrame::NotLibdecor;
  if (!l.Complete()) return TFrame::Unsafe;
  void* frame = l.ProxyGetUserData(toplevel);
  if (!frame || l.FrameGetXdgToplevel(frame) != toplevel) return TFrame::Unsafe;
  l.FrameUnrefFn(frame);
  return TFrame::Released;
}

}  // namespace

namespace backend {

bool DestroySdlWindow(SDL_Window* window) {
  if (!window) return true;
  // A late wake-up that SDL sent to it is no error (X11Errors.cpp).
  NoteDestroyedWindow(window);
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "wayland") != 0 || SdlReleasesFramesItself()) {
    SDL_DestroyWindow(window);
    return true;
  }
  SDL_HideWindow(window);
  if (ReleaseLibdecorFrame(window) == TFrame::Unsafe) return false;
  SDL_DestroyWindow(window);
  return true;
}

}  // namespace backend
