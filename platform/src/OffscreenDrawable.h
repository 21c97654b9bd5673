// The GL drawable of a window on SDL's offscreen driver (OffscreenDrawable.cpp),
// which follows the window's size as a window system's drawable does.
#pragma once

#include <SDL.h>

namespace backend {

// SDL_GL_MakeCurrent, then the window's own drawable bound where it has one
// (see BindOwnDrawable). What the platform calls instead of SDL's.
int MakeGlCurrent(SDL_Window* window, SDL_GLContext context);

// For the window whose context is current: where the window's size is no
// longer that of the drawable SDL made with it, binds a drawable of the
// window's size, made (again) when the size has changed since. Nothing on
// other drivers, or when another window's context is current.
void BindOwnDrawable(SDL_Window* window);

// Presents the window's own drawable, where it has one: true then, false
// where SDL's swap is the one to call.
bool SwapOwnDrawable(SDL_Window* window);

// Lets go of the window's own drawable, before the window is destroyed.
void ForgetOwnDrawable(SDL_Window* window);
// After SDL has stopped: forgets every window's own drawable, which went
// with EGL's display.
void ForgetOwnDrawables();

}  // namespace backend
