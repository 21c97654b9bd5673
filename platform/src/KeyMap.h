// The key map: SDL keys to Win32 virtual-key codes, and the shift state a
// key message carries. Digits, the keypad and the punctuation keys map by
// their position (scancode), letters by the symbol the layout gives them
// (keycode), as the Win32 codes behave.
#pragma once

#include <SDL.h>

#include "Classes.h"
#include "Messages.h"

// 0 for keys that have no virtual-key code here.
WORD VirtualKeyFromSDL(SDL_Scancode scancode, SDL_Keycode keycode);

// The shift state a key message carries in its lParam (KF_* bits).
TShiftState KeyDataToShiftState(LPARAM keyData);

// The other way, for one US keyboard: the SDL key that gives a virtual-key
// code, as synthetic key presses send it (DriveSeam.h).
struct TSdlKey {
  SDL_Scancode Scancode = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode Keycode = SDLK_UNKNOWN;
};
// False for a code no key gives.
bool SdlKeyFor(WORD VirtualKey, TSdlKey& Key);
