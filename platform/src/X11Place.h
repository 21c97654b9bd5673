// A form's window moved and sized in one request on X11 (X11Place.cpp).
// Without X11 headers: their macros clash with the platform's names.
#pragma once

struct SDL_Window;

namespace backend {

// Moves an X11 window to x, y (its frame's top-left corner, as SDL counts a
// move) and sizes its client area to width x height in one request, without
// waiting for the window manager. False where the window is not an X11 one.
bool MoveResizeX11Window(SDL_Window* window, int x, int y, int width, int height);

}  // namespace backend
