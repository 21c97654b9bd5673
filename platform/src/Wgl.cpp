// Pixel formats and rendering contexts in the WGL shape over SDL's OpenGL
// functions. The one pixel format is set up as GL attributes before any
// window is created (TApplication::Initialize), since X11 and EGL choose a
// window's visual when the window is made.
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

#include "Backend.h"
#include "LostDisplay.h"
#include "OffscreenDrawable.h"
#include "WglFaults.h"

using winapi::BOOL;

namespace {
unsigned gFaults = 0;
bool Faulty(unsigned fault) { return (gFaults & fault) != 0; }
HGLRC gCurrent = nullptr;
constexpr int kPlatformFormat = 1;

// Holds a reference to each Mesa driver module loaded (the *_dri.so that
// GLX or EGL loads with the first context), once: the GL library stays
// loaded (TApplication::Initialize), but GLX and EGL unload the driver
// module with the display's last use, and its memory then outlives the
// module's globals that pointed to it, unnamed for a leak checker.
void KeepDriverLoaded() {
  static bool kept = false;
  if (kept) return;
  kept = true;
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t /*size*/, void* found) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.ends_with("_dri.so")) static_cast<std::vector<std::string>*>(found)->push_back(name);
        return 0;
      },
      &drivers);
  // Never closed: the reference is the point.
  for (const std::string& driver : drivers) static_cast<void>(dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD));
}
}  // namespace

unsigned SetWglFaults(unsigned faults) {
  const unsigned previous = gFaults;
  gFaults = faults;
  return previous;
}

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd) {
  if (Faulty(wgl_faults::ChoosePixelFormat) || !hdc || !ppfd) return 0;
  if (ppfd->nSize != sizeof(PIXELFORMATDESCRIPTOR) || ppfd->nVersion != 1) return 0;
  const DWORD required = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  if ((ppfd->dwFlags & required) != required) return 0;
  if (ppfd->dwFlags & (PFD_STEREO | PFD_DRAW_TO_BITMAP)) return 0;
  if (ppfd->iPixelType != PFD_TYPE_RGBA) return 0;
  return kPlatformFormat;
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* /*ppfd*/) {
  if (Faulty(wgl_faults::SetPixelFormat) || !hdc || format != kPlatformFormat) return FALSE;
  if (hdc->PixelFormat != 0 && hdc->PixelFormat != format) return FALSE;
  hdc->PixelFormat = format;
  return TRUE;
}

HGLRC wglCreateContext(HDC hdc) {
  if (Faulty(wgl_faults::CreateContext) || !hdc || hdc->PixelFormat == 0) return nullptr;
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
  SDL_GLContext context = SDL_GL_CreateContext(hdc->Window->Window);
  // SDL makes a new context current; WGL does not.
  backend::MakeGlCurrent(previousWindow, previousContext);
  if (!context) return nullptr;
  KeepDriverLoaded();
  return new HGLRC__{context, hdc->Window->Window};
}

BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc) {
  // No GL call reaches a display that is gone.
  if (backend::DisplayLost()) {
    gCurrent = nullptr;
    return hglrc ? FALSE : TRUE;
  }
  if (!hglrc) {
    SDL_GL_MakeCurrent(nullptr, nullptr);
    gCurrent = nullptr;
    return TRUE;
  }
  if (Faulty(wgl_faults::MakeCurrent) || !hdc) return FALSE;
  if (backend::MakeGlCurrent(hdc->Window->Window, hglrc->Context) != 0) return FALSE;
  gCurrent = hglrc;
  // A frame per pointer move must never wait for the display's refresh.
  SDL_GL_SetSwapInterval(0);
  return TRUE;
}

BOOL wglDeleteContext(HGLRC hglrc) {
  if (!hglrc) return FALSE;
  if (gCurrent == hglrc) gCurrent = nullptr;
  if (backend::DisplayLost()) {
    // Left to the process's end, with the display's connection.
    delete hglrc;
    return TRUE;
  }
  if (SDL_GL_GetCurrentContext() == hglrc->Context) SDL_GL_MakeCurrent(nullptr, nullptr);
  SDL_GL_DeleteContext(hglrc->Context);
  delete hglrc;
  return TRUE;
}

HGLRC wglGetCurrentContext() {
  return gCurrent && SDL_GL_GetCurrentContext() == gCurrent->Context ? gCurrent : nullptr;
}

PROC wglGetProcAddress(const char* name) {
  if (!name) return nullptr;
  return reinterpret_cast<PROC>(SDL_GL_GetProcAddress(name));
}

BOOL SwapBuffers(HDC hdc) {
  if (!hdc || backend::DisplayLost()) return FALSE;
  if (!backend::SwapOwnDrawable(hdc->Window->Window)) SDL_GL_SwapWindow(hdc->Window->Window);
  return TRUE;
}
