// The X connection of SDL's windows (X11Connection.cpp), which the message
// loop's wait polls. Without X11 headers: their macros clash with the
// platform's names.
#pragma once

struct SDL_Window;

namespace backend {

// Notes the connection from the first X11 window; later windows share it.
void NoteX11Connection(SDL_Window* window);
// Forgets it, when SDL stops.
void ForgetX11Connection();

}  // namespace backend
