// The OpenGL driver, loaded on a thread of its own while SDL starts.
//
// On X11 most of a viewer's start-up is spent before its first window:
// SDL's own start (two X connections, the input method and its Compose
// table, the session bus) and then, one after the other, the GL driver:
// the vendor library, the driver module and its compiler, their
// relocations and their one-time set-up, all before the first context.
// Loading the driver does not need SDL, so a helper thread does it at
// once, on an X connection of its own, while SDL starts on the main
// thread: when SDL loads OpenGL, the libraries are in memory and set up,
// and only what belongs to SDL's own connection is left to do. The
// helper closes its connection when it is done, and Initialize joins it
// once SDL has OpenGL: nothing of it outlives the start-up.
//
// Xlib is taken from the copy SDL links (RTLD_NOLOAD), OpenGL from the
// library SDL will load. A failure on the helper's side (no server, no
// library) only means SDL does all the loading itself, as without it.
#include "X11GlPreload.h"

#include <GL/glx.h>
#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "X11Runtime.h"

namespace {

using TInitThreads = Status (*)();
using TOpenDisplay = Display* (*)(const char*);
using TCloseDisplay = int (*)(Display*);
using TFree = int (*)(void*);
using TGetFBConfigs = GLXFBConfig* (*)(Display*, int, int*);

// The library SDL's X11 driver loads for OpenGL when none is named.
constexpr const char* kGlLibrary = "libGL.so.1";

std::thread gHelper;
void* gGl = nullptr;

// Whether SDL will take its X11 driver and load OpenGL through GLX as it
// does by default: a display is named, no other driver is asked for first
// and no other GL library or EGL is asked for.
bool SdlWillLoadGlx() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && *driver && std::strncmp(driver, "x11", 3) != 0) return false;
  for (const char* name : {"SDL_OPENGL_LIBRARY", "SDL_VIDEO_X11_FORCE_EGL", "SDL_VIDEO_FORCE_EGL"}) {
    const char* value = std::getenv(name);
    if (value && *value && std::strcmp(value, "0") != 0) return false;
  }
  return true;
}

void LoadDriver(TOpenDisplay open, TCloseDisplay close, TFree free, TGetFBConfigs configs) {
  // Named for debuggers and top.
  pthread_setname_np(pthread_self(), "ostrel-gl-load");
  Display* connection = open(nullptr);
  if (!connection) return;
  // The first GLX request on a connection picks the server's vendor
  // library and loads the driver module for its screen.
  int count = 0;
  if (GLXFBConfig* list = configs(connection, DefaultScreen(connection), &count)) free(list);
  close(connection);
}

}  // namespace

namespace backend {

void StartGlPreload() {
  if (gHelper.joinable() || !SdlWillLoadGlx()) return;
  auto initThreads = XlibFunction<TInitThreads>("XInitThreads");
  auto open = XlibFunction<TOpenDisplay>("XOpenDisplay");
  auto close = XlibFunction<TCloseDisplay>("XCloseDisplay");
  auto free = XlibFunction<TFree>("XFree");
  if (!initThreads || !open || !close || !free) return;
  // Two threads on two connections: Xlib must lock (libX11 1.8 and later
  // does so by itself; earlier ones need this before any other call).
  if (!initThreads()) return;
  // Held until SDL has its own reference, so the driver stays loaded.
  gGl = dlopen(kGlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!gGl) return;
  auto configs = reinterpret_cast<TGetFBConfigs>(dlsym(gGl, "glXGetFBConfigs"));
  if (!configs) return;
  try {
    gHelper = std::thread(LoadDriver, open, close, free, configs);
  } catch (const std::system_error&) {
    // No thread to be had: SDL loads the driver itself.
  }
}

void FinishGlPreload() {
  if (gHelper.joinable()) gHelper.join();
  if (gGl) dlclose(gGl);
  gGl = nullptr;
}

}  // namespace backend
