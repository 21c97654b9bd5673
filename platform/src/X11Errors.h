// A filter on Xlib's error handler for X errors about windows the platform
// has already destroyed (see X11Errors.cpp), and the dialog hints of
// message boxes. Without X11 headers: their
// macros clash with the platform's names.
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

// Makes a hidden window a dialog to the X11 window manager (X11Dialog.cpp):
// the dialog window type, moving and closing but no resizing, minimising or
// maximising. False where the window is not an X11 one.
bool MarkAsDialog(SDL_Window* window);

// Moves an X11 window to x, y (its frame's top-left corner, as SDL counts a
// move) and sizes its client area to width x height in one request, without
// waiting for the window manager (X11Place.cpp). False where the window is
// not an X11 one.
bool MoveResizeX11Window(SDL_Window* window, int x, int y, int width, int height);

// The X connection of SDL's windows, for the message loop's wait
// (X11Wait.cpp): noted from the first X11 window, forgotten when SDL stops.
void NoteX11Connection(SDL_Window* window);
void ForgetX11Connection();

// Waits up to timeoutMs for anything to take: 0 when the time ran out with
// nothing queued in SDL or on the connection, 1 when something came (or a
// signal), -1 where the wait is to be SDL's: no X connection to wait on,
// no time, or SDL's turn to look for signals (every 50 ms).
int WaitForX11Input(int timeoutMs);

}  // namespace backend
