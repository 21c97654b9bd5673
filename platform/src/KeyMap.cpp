// The key map: SDL keys to Win32 virtual-key codes.
//
// Letters go by the keycode, so a French or German layout gives the letter
// printed on the key; on layouts without Latin letters they fall back to the
// key's position, as Win32 does. Digits, the keypad and the punctuation keys
// go by position: the digit row of a French layout still gives '1'..'9', and
// the keypad keeps codes of its own, distinct from the main keys. The other
// named keys go by keycode, so a user's remapping (Caps Lock as Escape)
// reaches the program as the key the user asked for.
#include "KeyMap.h"

namespace {

constexpr WORD VK_NONE = 0;

// A layout's Latin letter, whatever the key's position; Caps Lock and Shift
// do not change SDL keycodes, but an upper-case one is taken just the same.
WORD LetterFromKeycode(SDL_Keycode keycode) {
  if (keycode >= SDLK_a && keycode <= SDLK_z) return static_cast<WORD>('A' + (keycode - SDLK_a));
  if (keycode >= 'A' && keycode <= 'Z') return static_cast<WORD>(keycode);
  return VK_NONE;
}

WORD DigitFromScancode(SDL_Scancode scancode) {
  // SDL numbers the digit row 1..9 then 0.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<WORD>('1' + (scancode - SDL_SCANCODE_1));
  if (scancode == SDL_SCANCODE_0) return '0';
  return VK_NONE;
}

WORD KeypadFromScancode(SDL_Scancode scancode) {
  // SDL numbers the keypad digits 1..9 then 0, like the digit row.
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
    return static_cast<WORD>(VK_NUMPAD0 + 1 + (scancode - SDL_SCANCODE_KP_1));
  switch (scancode) {
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    default: return VK_NONE;
  }
}

// The punctuation keys by their place on a US keyboard, as the OEM codes are
// defined.
WORD PunctuationFromScancode(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    default: return VK_NONE;
  }
}

// Win32 names the plus and minus keys by their symbol in every layout (the
// '+' key of a German keyboard is VK_OEM_PLUS), unlike the other OEM keys.
WORD PlusMinusFromKeycode(SDL_Keycode keycode) {
  switch (keycode) {
    case SDLK_PLUS:
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_MINUS: return VK_OEM_MINUS;
    default: return VK_NONE;
  }
}

WORD NamedKeyFromKeycode(SDL_Keycode keycode) {
  if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return static_cast<WORD>(VK_F1 + (keycode - SDLK_F1));
  switch (keycode) {
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_PAUSE: return VK_PAUSE;
    default: return VK_NONE;
  }
}

// A character keycode outside ASCII: the key gives a letter of another
// script (Cyrillic, Greek), and Win32 names such keys by position.
bool IsNonLatinCharacter(SDL_Keycode keycode) { return (keycode & SDLK_SCANCODE_MASK) == 0 && keycode >= 0x80; }

WORD LetterFromScancode(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<WORD>('A' + (scancode - SDL_SCANCODE_A));
  return VK_NONE;
}

}  // namespace

WORD VirtualKeyFromSDL(SDL_Scancode scancode, SDL_Keycode keycode) {
  // Letters first: on some layouts a letter sits where a US keyboard has
  // punctuation (the 'M' of a French keyboard is on the US ';' key).
  if (const WORD vk = LetterFromKeycode(keycode)) return vk;
  if (const WORD vk = DigitFromScancode(scancode)) return vk;
  if (const WORD vk = KeypadFromScancode(scancode)) return vk;
  if (const WORD vk = PlusMinusFromKeycode(keycode)) return vk;
  if (const WORD vk = PunctuationFromScancode(scancode)) return vk;
  if (const WORD vk = NamedKeyFromKeycode(keycode)) return vk;
  if (IsNonLatinCharacter(keycode)) return LetterFromScancode(scancode);
  return VK_NONE;
}

TShiftState KeyDataToShiftState(LPARAM keyData) {
  TShiftState s;
  if (keyData & KF_SHIFT) s << TShiftStateItem::ssShift;
  if (keyData & KF_ALTDOWN) s << TShiftStateItem::ssAlt;
  if (keyData & KF_CONTROL) s << TShiftStateItem::ssCtrl;
  if (keyData & KF_LBUTTON) s << TShiftStateItem::ssLeft;
  if (keyData & KF_RBUTTON) s << TShiftStateItem::ssRight;
  if (keyData & KF_MBUTTON) s << TShiftStateItem::ssMiddle;
  return s;
}
