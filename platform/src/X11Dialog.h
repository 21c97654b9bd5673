// A message box's window as a dialog to an X11 window manager
// (X11Dialog.cpp). Without X11 headers: their macros clash with the
// platform's names.
#pragma once

struct SDL_Window;

namespace backend {

// Makes a hidden window a dialog to the X11 window manager: the dialog
// window type, moving and closing but no resizing, minimising or
// maximising. False where the window is not an X11 one.
bool MarkAsDialog(SDL_Window* window);

}  // namespace backend
