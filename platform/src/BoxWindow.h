// The platform's own message box: a top-level SDL window with a software
// renderer, drawn on the user-interface thread. Its text is set in DejaVu
// Sans through SDL2_ttf; the icon is drawn by code; one OK button has the
// keyboard focus. Enter, Space, Escape, a click on OK and the window's
// close button close it.
#pragma once

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "BoxFont.h"
#include "BoxSeam.h"

namespace backend {

// The box could not be made: no font, no window or no renderer.
class EBoxUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Shows the box and runs its nested loop until the box is closed or the
// application is terminated (a quit request). Returns IDOK. An exception
// from a handler called by the nested loop closes the box and propagates.
// Throws EBoxUnavailable, before anything is shown, when the box cannot be
// made; the caller then writes the text to stderr.
int ShowBoxWindow(const TMessageBoxRequest& request);

// Handles an event for the window windowId when that is an open box's;
// false when it is not.
bool DispatchToOpenBox(const SDL_Event& event, Uint32 windowId);
// Whether windowId is a box window kept hidden for reuse.
bool IsSpareBoxWindow(Uint32 windowId);
// The newest open box's window, null when none is open.
SDL_Window* NewestOpenBoxWindow();

// The SDL window id of the newest open box, 0 when none is open.
Uint32 OpenBoxWindowId();

// The middle of the newest open box's OK button, in window coordinates
// (where a click on it lands); (0, 0) when no box is open.
SDL_Point OpenBoxButtonCentre();

// Test seam: the next box throws EBoxUnavailable from its construction once
// its window, renderer, font and textures exist.
void FailNextBoxAfterItsWindow();

}  // namespace backend
