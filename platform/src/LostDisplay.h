// The display the platform has lost: the Wayland compositor went away under
// the program (LostDisplay.cpp). The loop then ends, and Run fails with the
// display's name. (Losing the X server ends the process at once:
// X11Connection.cpp.)
#pragma once

#include <string>

struct SDL_Window;

namespace backend {

// Notes the display lost, by its name (the Wayland socket's, the X
// display's). The first loss counts.
void NoteLostDisplay(const std::string& name);

// Notes the Wayland connection of SDL's windows, from the first Wayland
// window; nothing elsewhere.
void NoteWaylandConnection(SDL_Window* window);

// Notes the display lost where the Wayland connection is broken: the
// compositor hung up, or the connection has failed. SDL asks the program to
// end when it finds the connection broken, as when the session ends; and
// once the compositor has gone, SDL's next wait may never return. So the
// loop looks before each wait, and after SDL's quit request.
void CheckWaylandConnection();

// What Run fails with: empty while the display is there.
const std::string& LostDisplayMessage();
// Whether the display is lost. Nothing may then talk to it: SDL's calls for
// windows, contexts and its own end wait for answers that never come. So
// windows and contexts are then left as they are, for the process's end.
bool DisplayLost();

// The wl_display of SDL's windows, once noted; null elsewhere.
void* NotedWaylandDisplay();

// Runs the hooks AddDisplayLostHook added, before the process ends.
void RunDisplayLostHooks();

// Forgets the Wayland connection, when SDL stops. A loss stays: the
// application does not start again on a display it lost.
void ForgetWaylandConnection();

}  // namespace backend
