// The X side of late_wakeup.cpp, kept apart: the X11 headers' macros clash
// with the platform's names.
#pragma once

struct SDL_Window;

namespace xside {

// Installs a handler that records X errors instead of ending the program.
// Installed before the application starts, it is the one the platform's
// filter passes errors on to.
void RecordErrors();
// Errors recorded so far that failed request X_SendEvent with BadWindow on
// the window with this id.
int SendEventBadWindows(unsigned long window);

// The X window of an SDL window.
unsigned long XWindowOf(SDL_Window* window);
// Server grabs on the display of the SDL window: while grabbed, the X
// server runs no other connection's requests, SDL's second one included.
void Grab(SDL_Window* window);
void Ungrab(SDL_Window* window);
// A client message sent on the main connection to a window id that is no
// window of ours, answered with BadWindow; waits for the answer.
void SendToNoWindow(SDL_Window* window, unsigned long id);

}  // namespace xside
