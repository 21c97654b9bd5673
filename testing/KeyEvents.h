// The kit's side of the key map: which SDL key gives a virtual-key code, the
// inverse of the platform's VirtualKeyFromSDL for one US keyboard. Internal
// to the kit and its tests.
#pragma once

#include <SDL.h>

#include "Messages.h"

struct TSdlKey {
  SDL_Scancode Scancode = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode Keycode = SDLK_UNKNOWN;
};

// False for a code no key gives.
bool SdlKeyFor(WORD VirtualKey, TSdlKey& Key);
