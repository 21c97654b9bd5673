// A filter on Xlib's error handler for X errors about windows the platform
// has already destroyed (X11Errors.cpp). Without X11 headers: their macros
// clash with the platform's names.
#pragma once

struct SDL_Window;

namespace backend {

// Puts the filter in front of Xlib's error handler. Called before SDL
// starts, so that SDL's own handler, which calls the one it found, ends in
// the filter, and SDL puts the filter back when it stops. Does nothing
// when no X display is named or Xlib cannot be loaded.
void InstallX11ErrorFilter();

// Remembers the X window of an SDL window about to be destroyed (on X11;
// nothing elsewhere).
void NoteDestroyedWindow(SDL_Window* window);

// How many X errors the filter has dropped so far.
int DroppedX11Errors();

}  // namespace backend
