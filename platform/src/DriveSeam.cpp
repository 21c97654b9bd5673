// The seam the testing kit drives a form's window through (DriveSeam.h):
// SDL events built for the window, as the window system sends them, and
// pushed into SDL's queue for the loop to take.
#include "DriveSeam.h"

#include <SDL.h>

#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

#include "Backend.h"
#include "KeyMap.h"

namespace {

// One row of the lookup table below. A key event carries both a scancode and a keycode, and
// VirtualKeyFromSDL is given both when the event is translated, so a row holds the pair that
// belongs together.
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
  // Digit 7 gives one + 6. Digit 0 needs its own argument, since the sum would give one - 1, a key
  // outside the row.
  return digit == 0 ? zero : static_cast<SDL_Scancode>(one + digit - 1);
}

// Left leaves the switch and shares the last return, so a value outside the enumeration also
// counts as the left button.
Uint8 SdlButton(backend::TPointerButton button) {
  switch (button) {
    case backend::TPointerButton::Middle: return SDL_BUTTON_MIDDLE;
    case backend::TPointerButton::Right: return SDL_BUTTON_RIGHT;
    case backend::TPointerButton::Left: break;
  }
  return SDL_BUTTON_LEFT;
}

// Client pixels to the window units SDL's events carry (they differ on a
// high-density display).
SDL_Point ToWindowUnits(SDL_Window* window, int x, int y) {
  // The sizes start at 0, and an axis where either size is still 0 keeps its coordinate unchanged,
  // which also rules out a division by zero.
  int windowWidth = 0, windowHeight = 0, drawableWidth = 0, drawableHeight = 0;
  SDL_GetWindowSize(window, &windowWidth, &windowHeight);
  SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
  // Each axis is scaled on its own. With a window 800 wide and a drawable 1600 wide, x = 301
  // becomes 301 * 800 / 1600 = 150, the fraction cut off. The product is taken in long long so
  // that it cannot overflow an int.
  if (drawableWidth > 0 && windowWidth > 0 && drawableWidth != windowWidth)
    x = static_cast<int>(static_cast<long long>(x) * windowWidth / drawableWidth);
  if (drawableHeight > 0 && windowHeight > 0 && drawableHeight != windowHeight)
    y = static_cast<int>(static_cast<long long>(y) * windowHeight / drawableHeight);
  return {x, y};
}

// The modifiers travel in the event because TranslateKey reads them there, not from SDL's global
// state. The zeroed event leaves repeat at 0, so a key down is a first press and not an
// auto-repeat.
SDL_Event KeyEvent(Uint32 window, Uint32 type, const TSdlKey& key, Uint16 mods) {
  SDL_Event e{};
  e.key.type = type;
  e.key.windowID = window;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = key.Scancode;
  e.key.keysym.sym = key.Keycode;
  e.key.keysym.mod = mods;
  return e;
}

// Takes a copy because SDL_PushEvent wants a pointer it may write through. SDL answers 1 when the
// event is queued, 0 when a filter drops it and a negative number on an error; both of the latter
// count as refused.
std::string Push(SDL_Event e) {
  if (SDL_PushEvent(&e) == 1) return {};
  return std::string("SDL refused the event: ") + SDL_GetError();
}

Uint32 IdOf(HWND window) { return SDL_GetWindowID(window->Window); }

}  // namespace

// Computes the codes that lie in unbroken ranges and looks up the rest in kNamedKeys. Key is
// written only when the result is true.
bool SdlKeyFor(WORD VirtualKey, TSdlKey& Key) {
  if (VirtualKey >= 'A' && VirtualKey <= 'Z') {
    // Virtual-key codes of letters are the capitals, SDL's keycodes the small letters: 'C' gives
    // SDL_SCANCODE_A + 2 and SDLK_a + 2.
    Key = {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (VirtualKey - 'A')), SDLK_a + (VirtualKey - 'A')};
    return true;
  }
  if (VirtualKey >= '0' && VirtualKey <= '9') {
    // The keycodes run from 0 to 9 in order, unlike the scancodes, so only the scancode needs
    // DigitScancode.
    Key = {DigitScancode(VirtualKey - '0', SDL_SCANCODE_1, SDL_SCANCODE_0), SDLK_0 + (VirtualKey - '0')};
    return true;
  }
  if (VirtualKey >= VK_NUMPAD0 && VirtualKey <= VK_NUMPAD0 + 9) {
    const int digit = VirtualKey - VK_NUMPAD0;
    // On the keypad the keycodes also put 0 after 9, so both values single it out: digit 3 gives
    // SDLK_KP_1 + 2.
    Key = {DigitScancode(digit, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_0),
           digit == 0 ? SDLK_KP_0 : SDLK_KP_1 + (digit - 1)};
    return true;
  }
  // Stops at F12, as SDL numbers F13 and later in a separate range that this addition would miss.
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

namespace backend {

std::string VideoDriverName() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver ? driver : "";
}

// A null handle is tested first and counts as not shown.
bool WindowShown(HWND window) { return window && (SDL_GetWindowFlags(window->Window) & SDL_WINDOW_SHOWN) != 0; }

bool ClaimMainForm(TForm* form) { return TApplicationBookkeeping::ClaimMainForm(form); }

unsigned QuitsPosted() { return TApplicationBookkeeping::QuitsPosted(); }

void ForgetTerminate() { TApplicationBookkeeping::ForgetTerminate(); }

// SDL_PeepEvents does not collect from the window system, hence the pump before it. With no buffer
// it only counts, so the events stay queued for the loop.
bool EventsPending() {
  SDL_PumpEvents();
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

std::string PushButton(HWND window, TPointerButton button, bool down, int x, int y) {
  const SDL_Point at = ToWindowUnits(window->Window, x, y);
  SDL_Event e{};
  e.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = IdOf(window);
  e.button.button = SdlButton(button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  // TranslateButton takes an even count for a double-click, and 0 is even, so the field has to be
  // set. With 1, each press is a plain button-down, however soon it follows another.
  e.button.clicks = 1;
  e.button.x = at.x;
  e.button.y = at.y;
  return Push(e);
}

std::string PushMotion(HWND window, unsigned held, int x, int y, int fromX, int fromY) {
  const SDL_Point at = ToWindowUnits(window->Window, x, y);
  const SDL_Point from = ToWindowUnits(window->Window, fromX, fromY);
  // held uses PointerButtonBit's numbering and SDL its own masks, so the set is rebuilt button by
  // button. TranslateMotion replaces the window's tracked buttons with this state, so a button
  // left out here would count as released.
  Uint32 buttons = 0;
  for (const TPointerButton b : {TPointerButton::Left, TPointerButton::Middle, TPointerButton::Right})
    if (held & PointerButtonBit(b)) buttons |= SDL_BUTTON(SdlButton(b));
  SDL_Event e{};
  e.motion.type = SDL_MOUSEMOTION;
  e.motion.windowID = IdOf(window);
  e.motion.state = buttons;
  e.motion.x = at.x;
  e.motion.y = at.y;
  // The difference of the two converted points, so that successive moves add up to the positions
  // sent. At two pixels a unit, 101 to 104 is 50 to 52, a move of 2, where converting the distance
  // 3 would give 1.
  e.motion.xrel = at.x - from.x;
  e.motion.yrel = at.y - from.y;
  return Push(e);
}

std::string PushWheel(HWND window, int x, int y, int notches) {
  const SDL_Point at = ToWindowUnits(window->Window, x, y);
  // One event a notch, as a wheel with clicks sends them.
  for (int i = 0; i < std::abs(notches); ++i) {
    SDL_Event e{};
    e.wheel.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = IdOf(window);
    e.wheel.y = notches > 0 ? 1 : -1;
    // WheelMovement reads preciseY and not y; left at 0, the event would scroll nothing.
    e.wheel.preciseY = static_cast<float>(e.wheel.y);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = at.x;
    e.wheel.mouseY = at.y;
    // A refusal stops the turn; the notches pushed before it stay in the queue. With 0 notches
    // nothing is pushed and the result is empty.
    if (std::string refused = Push(e); !refused.empty()) return refused;
  }
  return {};
}

bool TextInputOn() { return SDL_IsTextInputActive() == SDL_TRUE; }

// The result is empty both when the text was sent and when text input is off; TextInputOn tells
// the two apart.
std::string PushText(HWND window, const std::string& utf8) {
  // A display sends text only while text input is on.
  if (!TextInputOn()) return {};
  // The last byte of the event's array is kept for the terminating zero.
  constexpr std::size_t kMost = sizeof(SDL_TextInputEvent::text) - 1;
  for (std::size_t start = 0; start < utf8.size();) {
    // A cut that lands on a continuation byte (10xxxxxx) moves back to that character's first
    // byte. After 30 ASCII letters, a two-byte character fills bytes 30 and 31: end starts at 31,
    // steps back to 30, and the whole character goes into the next event.
    std::size_t end = std::min(utf8.size(), start + kMost);
    while (end < utf8.size() && end > start && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    SDL_Event e{};
    e.text.type = SDL_TEXTINPUT;
    e.text.windowID = IdOf(window);
    // copy writes no terminator; the zeroed event supplies it.
    utf8.copy(e.text.text, end - start, start);
    if (std::string refused = Push(e); !refused.empty()) return refused;
    start = end;
  }
  return {};
}

std::string PushClose(HWND window) {
  SDL_Event e{};
  e.window.type = SDL_WINDOWEVENT;
  e.window.windowID = IdOf(window);
  // TranslateWindowEvent turns this into WM_CLOSE.
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  return Push(e);
}

// Asks the same lookup PressKey uses and drops the key, so the two agree on which codes can be
// pressed.
bool HasKeyFor(WORD virtualKey) {
  TSdlKey key;
  return SdlKeyFor(virtualKey, key);
}

namespace {

// Ties together the three forms of one modifier: its item in a shift state, the key to press, and
// its bit in SDL's modifier state.
struct TModifier {
  TShiftStateItem Item;
  WORD VirtualKey;
  Uint16 Mod;
};
// The order here is the order of pressing. Each VirtualKey must also be in kNamedKeys, with the
// same left-hand key as Mod, because ModifierEvents does not test the lookup's result.
constexpr TModifier kModifiers[] = {{TShiftStateItem::ssShift, VK_SHIFT, KMOD_LSHIFT},
                                    {TShiftStateItem::ssCtrl, VK_CONTROL, KMOD_LCTRL},
                                    {TShiftStateItem::ssAlt, VK_MENU, KMOD_LALT}};

// Items of shift other than these three are ignored.
Uint16 ModsOf(TShiftState shift) {
  Uint16 mods = KMOD_NONE;
  for (const TModifier& m : kModifiers)
    if (shift.Contains(m.Item)) mods = static_cast<Uint16>(mods | m.Mod);
  return mods;
}

// The key events of the modifiers of shift going down, in kModifiers'
// order, or coming up, in reverse; held are the modifiers down before the
// first. Each event carries the state after it (SDL counts a modifier key
// as held in its own down event).
void ModifierEvents(Uint32 window, TShiftState shift, TShiftState held, bool down, std::vector<SDL_Event>& events) {
  Uint16 mods = ModsOf(held);
  const auto one = [&](const TModifier& m) {
    if (!shift.Contains(m.Item)) return;
    TSdlKey key;
    SdlKeyFor(m.VirtualKey, key);
    // Changed before the event is built, so it carries the new state. Shift and Ctrl going down
    // from nothing held give LSHIFT, then LSHIFT | LCTRL; coming up, Ctrl's event carries LSHIFT
    // and Shift's carries none.
    mods = static_cast<Uint16>(down ? mods | m.Mod : mods & ~m.Mod);
    events.push_back(KeyEvent(window, down ? SDL_KEYDOWN : SDL_KEYUP, key, mods));
  };
  if (down)
    for (const TModifier& m : kModifiers) one(m);
  else
    for (auto it = std::rbegin(kModifiers); it != std::rend(kModifiers); ++it) one(*it);
}

// Stops at the first refusal; events pushed before it remain queued.
std::string PushAll(const std::vector<SDL_Event>& events) {
  for (const SDL_Event& e : events)
    if (std::string refused = Push(e); !refused.empty()) return refused;
  return {};
}

}  // namespace

// Sends key events only. Pointer input pushed while the modifiers are down still needs
// WithModifiers.
std::string PushModifiers(HWND window, TShiftState shift, TShiftState held, bool down) {
  std::vector<SDL_Event> events;
  ModifierEvents(IdOf(window), shift, held, down, events);
  return PushAll(events);
}

void WithModifiers(TShiftState shift, const std::function<void()>& handle) {
  // Pointer messages read the modifiers from SDL's state, which events
  // pushed into the queue do not change.
  const SDL_Keymod before = SDL_GetModState();
  // Added to what is already held, so a modifier down before the call stays down during it.
  SDL_SetModState(static_cast<SDL_Keymod>(before | ModsOf(shift)));
  handle();
  SDL_SetModState(before);
}

std::string PressKey(HWND window, WORD virtualKey, TShiftState shift, const std::function<void()>& handle) {
  TSdlKey key;
  // An unknown code is turned away before anything is queued.
  if (!SdlKeyFor(virtualKey, key)) return "no key gives virtual-key code " + std::to_string(virtualKey);
  // The modifiers go down first and come up after the key, in reverse.
  const Uint32 id = IdOf(window);
  const Uint16 mods = ModsOf(shift);
  std::vector<SDL_Event> events;
  // Starts from no modifiers held, whatever SDL's own state says.
  ModifierEvents(id, shift, {}, true, events);
  // Both events of the key carry the full set; with Alt among them they become WM_SYSKEYDOWN and
  // WM_SYSKEYUP.
  events.push_back(KeyEvent(id, SDL_KEYDOWN, key, mods));
  events.push_back(KeyEvent(id, SDL_KEYUP, key, mods));
  ModifierEvents(id, shift, shift, false, events);
  // The whole sequence, releases included, is in the queue before handle runs; after a refusal
  // handle is not called.
  if (std::string refused = PushAll(events); !refused.empty()) return refused;
  WithModifiers(shift, handle);
  return {};
}

}  // namespace backend
