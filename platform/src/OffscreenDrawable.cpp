// Window-sized drawables on SDL's offscreen driver.
//
// There a window's GL drawable is an EGL pbuffer that SDL makes with the
// window, at the window's first size, and never resizes: a window made
// larger later draws into the first size's corner only, and reads black
// everywhere else. On a window system the drawable follows the window. So
// here a window whose size differs from its pbuffer's gets a pbuffer of its
// own at its size (of the same configuration), bound whenever its context
// is made current, and made again as the size changes. EGL's functions come
// from the copy SDL loaded (RTLD_NOLOAD).
#include "OffscreenDrawable.h"

#include "DriveSeam.h"

#include <EGL/egl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct TEgl {
  decltype(&eglGetCurrentDisplay) GetCurrentDisplay = nullptr;
  decltype(&eglGetCurrentContext) GetCurrentContext = nullptr;
  decltype(&eglGetCurrentSurface) GetCurrentSurface = nullptr;
  decltype(&eglQuerySurface) QuerySurface = nullptr;
  decltype(&eglChooseConfig) ChooseConfig = nullptr;
  decltype(&eglCreatePbufferSurface) CreatePbufferSurface = nullptr;
  decltype(&eglDestroySurface) DestroySurface = nullptr;
  decltype(&eglMakeCurrent) MakeCurrent = nullptr;
  decltype(&eglSwapBuffers) SwapBuffers = nullptr;
  bool Loaded = false;
};

template <class F>
void Take(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
}

// Null where SDL runs on another driver or EGL is not loaded.
const TEgl* Egl() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "offscreen") != 0) return nullptr;
  static TEgl egl;
  if (!egl.Loaded) {
    void* library = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return nullptr;
    Take(library, "eglGetCurrentDisplay", egl.GetCurrentDisplay);
    Take(library, "eglGetCurrentContext", egl.GetCurrentContext);
    Take(library, "eglGetCurrentSurface", egl.GetCurrentSurface);
    Take(library, "eglQuerySurface", egl.QuerySurface);
    Take(library, "eglChooseConfig", egl.ChooseConfig);
    Take(library, "eglCreatePbufferSurface", egl.CreatePbufferSurface);
    Take(library, "eglDestroySurface", egl.DestroySurface);
    Take(library, "eglMakeCurrent", egl.MakeCurrent);
    Take(library, "eglSwapBuffers", egl.SwapBuffers);
    // The handle only counts a reference to a library that stays loaded.
    dlclose(library);
    egl.Loaded = egl.GetCurrentDisplay && egl.GetCurrentContext && egl.GetCurrentSurface && egl.QuerySurface &&
                 egl.ChooseConfig && egl.CreatePbufferSurface && egl.DestroySurface && egl.MakeCurrent &&
                 egl.SwapBuffers;
    if (!egl.Loaded) return nullptr;
  }
  return &egl;
}

// A window's own pbuffer.
struct TDrawable {
  SDL_Window* Window = nullptr;
  EGLDisplay Display = EGL_NO_DISPLAY;
  EGLSurface Surface = EGL_NO_SURFACE;
  int Width = 0;
  int Height = 0;
};

// Never destroyed; windows are few.
std::vector<TDrawable>& Drawables() {
  static auto* drawables = new std::vector<TDrawable>;
  return *drawables;
}

TDrawable* Find(SDL_Window* window) {
  auto& drawables = Drawables();
  const auto it =
      std::find_if(drawables.begin(), drawables.end(), [window](const TDrawable& d) { return d.Window == window; });
  return it == drawables.end() ? nullptr : &*it;
}

}  // namespace

namespace backend {

int MakeGlCurrent(SDL_Window* window, SDL_GLContext context) {
  const int result = SDL_GL_MakeCurrent(window, context);
  if (result == 0 && window && context) BindOwnDrawable(window);
  return result;
}

void BindOwnDrawable(SDL_Window* window) {
  const TEgl* egl = Egl();
  if (!egl || !window || SDL_GL_GetCurrentWindow() != window) return;
  const EGLDisplay display = egl->GetCurrentDisplay();
  const EGLContext context = egl->GetCurrentContext();
  const EGLSurface current = egl->GetCurrentSurface(EGL_DRAW);
  if (display == EGL_NO_DISPLAY || context == EGL_NO_CONTEXT || current == EGL_NO_SURFACE) return;
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  if (width <= 0 || height <= 0) return;
  TDrawable* own = Find(window);
  if (!own) {
    // SDL's own pbuffer (current now) serves while it has the window's size.
    EGLint w = 0, h = 0;
    if (egl->QuerySurface(display, current, EGL_WIDTH, &w) && egl->QuerySurface(display, current, EGL_HEIGHT, &h) &&
        w == width && h == height)
      return;
  } else if (own->Width == width && own->Height == height) {
    if (current != own->Surface) egl->MakeCurrent(display, own->Surface, own->Surface, context);
    return;
  }
  // Of the configuration of the pbuffer drawn to now, SDL's or an earlier
  // one of our own.
  EGLint configId = 0;
  EGLint count = 0;
  EGLConfig config = nullptr;
  if (!egl->QuerySurface(display, current, EGL_CONFIG_ID, &configId)) return;
  const EGLint byId[] = {EGL_CONFIG_ID, configId, EGL_NONE};
  if (!egl->ChooseConfig(display, byId, &config, 1, &count) || count < 1) return;
  const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  const EGLSurface surface = egl->CreatePbufferSurface(display, config, size);
  if (surface == EGL_NO_SURFACE) return;
  if (!egl->MakeCurrent(display, surface, surface, context)) {
    egl->DestroySurface(display, surface);
    return;
  }
  if (own) {
    egl->DestroySurface(own->Display, own->Surface);
    *own = {window, display, surface, width, height};
  } else {
    Drawables().push_back({window, display, surface, width, height});
  }
}

bool SwapOwnDrawable(SDL_Window* window) {
  const TEgl* egl = Egl();
  TDrawable* own = egl ? Find(window) : nullptr;
  if (!own) return false;
  if (egl->GetCurrentSurface(EGL_DRAW) == own->Surface) egl->SwapBuffers(own->Display, own->Surface);
  return true;
}

void ForgetOwnDrawable(SDL_Window* window) {
  const TEgl* egl = Egl();
  TDrawable* own = egl ? Find(window) : nullptr;
  if (!own) return;
  // A surface still current goes once it is not.
  egl->DestroySurface(own->Display, own->Surface);
  std::erase_if(Drawables(), [window](const TDrawable& d) { return d.Window == window; });
}

void ForgetOwnDrawables() { Drawables().clear(); }

bool CurrentDrawableSize(int& width, int& height) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (!window || !SDL_GL_GetCurrentContext()) return false;
  if (const TEgl* egl = Egl()) {
    const EGLDisplay display = egl->GetCurrentDisplay();
    const EGLSurface surface = egl->GetCurrentSurface(EGL_DRAW);
    EGLint w = 0, h = 0;
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE || !egl->QuerySurface(display, surface, EGL_WIDTH, &w) ||
        !egl->QuerySurface(display, surface, EGL_HEIGHT, &h))
      return false;
    width = w;
    height = h;
    return true;
  }
  SDL_GL_GetDrawableSize(window, &width, &height);
  return true;
}

}  // namespace backend
