/*
 * Turns a virtual-key code into the pair of SDL scancode and keycode that stands for it. Codes
 * that lie in unbroken runs (letters, digits, number pad digits, F1 to F12) are worked out by
 * their distance from the run's first key; the rest are looked up in a table. SdlKeyFor tries the
 * runs first and the table last, and keeps no state between calls.
 */
#include "KeyEvents.h"

namespace {

// Both SDL values are stored because neither follows from the code by arithmetic here. The keycode
// is the unshifted symbol: VK_OEM_PLUS stands for the '=' key.
struct TNamedKey {
  WORD VirtualKey;
  SDL_Scancode Scancode;
  SDL_Keycode Keycode;
};

// The keys a code names one to one, as on a US keyboard.
constexpr TNamedKey kNamedKeys[] = {
    {VK_RETURN, SDL_SCANCODE_RETURN, SDLK_RETURN},
    {VK_ESCAPE, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
    {VK_SPACE, SDL_SCANCODE_SPACE, SDLK_SPACE},
    {VK_TAB, SDL_SCANCODE_TAB, SDLK_TAB},
    {VK_BACK, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE},
    {VK_LEFT, SDL_SCANCODE_LEFT, SDLK_LEFT},
    {VK_UP, SDL_SCANCODE_UP, SDLK_UP},
    {VK_RIGHT, SDL_SCANCODE_RIGHT, SDLK_RIGHT},
    {VK_DOWN, SDL_SCANCODE_DOWN, SDLK_DOWN},
    {VK_HOME, SDL_SCANCODE_HOME, SDLK_HOME},
    {VK_END, SDL_SCANCODE_END, SDLK_END},
    {VK_PRIOR, SDL_SCANCODE_PAGEUP, SDLK_PAGEUP},
    {VK_NEXT, SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN},
    {VK_INSERT, SDL_SCANCODE_INSERT, SDLK_INSERT},
    {VK_DELETE, SDL_SCANCODE_DELETE, SDLK_DELETE},
    {VK_SHIFT, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT},
    {VK_CONTROL, SDL_SCANCODE_LCTRL, SDLK_LCTRL},
    {VK_MENU, SDL_SCANCODE_LALT, SDLK_LALT},
    {VK_CAPITAL, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK},
    {VK_NUMLOCK, SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR},
    {VK_PAUSE, SDL_SCANCODE_PAUSE, SDLK_PAUSE},
    {VK_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY},
    {VK_ADD, SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS},
    {VK_SUBTRACT, SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS},
    {VK_DECIMAL, SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD},
    {VK_DIVIDE, SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE},
    {VK_OEM_1, SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON},
    {VK_OEM_PLUS, SDL_SCANCODE_EQUALS, SDLK_EQUALS},
    {VK_OEM_COMMA, SDL_SCANCODE_COMMA, SDLK_COMMA},
    {VK_OEM_MINUS, SDL_SCANCODE_MINUS, SDLK_MINUS},
    {VK_OEM_PERIOD, SDL_SCANCODE_PERIOD, SDLK_PERIOD},
    {VK_OEM_2, SDL_SCANCODE_SLASH, SDLK_SLASH},
    {VK_OEM_3, SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE},
    {VK_OEM_4, SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET},
    {VK_OEM_5, SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH},
    {VK_OEM_6, SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET},
    {VK_OEM_7, SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE},
};

// SDL numbers the digit rows 1..9 then 0.
SDL_Scancode DigitScancode(int digit, SDL_Scancode one, SDL_Scancode zero) {
  // Expects a digit from 0 to 9. Seven gives one + 6, while zero needs its own argument because it
  // comes after nine.
  return digit == 0 ? zero : static_cast<SDL_Scancode>(one + digit - 1);
}

}  // namespace

// Key is written only when the result is true; otherwise it keeps what the caller had in it.
bool SdlKeyFor(WORD VirtualKey, TSdlKey& Key) {
  // Only capitals are letters here: a lowercase 'a' has the same number as VK_NUMPAD1 and would
  // come out as a number pad key. 'C' gives SDL_SCANCODE_A + 2 and the keycode 'c'.
  if (VirtualKey >= 'A' && VirtualKey <= 'Z') {
    Key = {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (VirtualKey - 'A')), SDLK_a + (VirtualKey - 'A')};
    return true;
  }
  if (VirtualKey >= '0' && VirtualKey <= '9') {
    Key = {DigitScancode(VirtualKey - '0', SDL_SCANCODE_1, SDL_SCANCODE_0), SDLK_0 + (VirtualKey - '0')};
    return true;
  }
  if (VirtualKey >= VK_NUMPAD0 && VirtualKey <= VK_NUMPAD0 + 9) {
    const int digit = VirtualKey - VK_NUMPAD0;
    // Unlike the digit row above, whose keycodes run from 0 upwards, the number pad has its zero
    // after nine in keycodes too, so both values treat it apart.
    Key = {DigitScancode(digit, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_0),
           digit == 0 ? SDLK_KP_0 : SDLK_KP_1 + (digit - 1)};
    return true;
  }
  // Stops at F12 because SDL's scancodes for F13 and up do not follow on from it.
  if (VirtualKey >= VK_F1 && VirtualKey < VK_F1 + 12) {
    Key = {static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (VirtualKey - VK_F1)), SDLK_F1 + (VirtualKey - VK_F1)};
    return true;
  }
  for (const TNamedKey& k : kNamedKeys) {
    if (k.VirtualKey == VirtualKey) {
      Key = {k.Scancode, k.Keycode};
      return true;
    }
  }
  return false;
}
