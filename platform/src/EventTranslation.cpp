// The SDL event translation; what it produces and leaves out is listed in
// EventTranslation.h. It reads nothing but the event, the window state and
// the modifier state it is given, so it is tested without a window.
#include "EventTranslation.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "KeyMap.h"

namespace {

// Bit 31 of a key message's lParam: the key is being released. Together with
// bit 30 (the key was down before, KF_REPEAT) it makes a key-up's lParam the
// one Win32 sends.
constexpr LPARAM KeyTransitionUp = LPARAM{1} << 31;

// ---- Pointer ---------------------------------------------------------------

struct ButtonMessages {
  UINT Down;
  UINT Up;
  UINT DoubleClick;
};

std::optional<ButtonMessages> MessagesOfButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return ButtonMessages{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
    case SDL_BUTTON_RIGHT: return ButtonMessages{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
    case SDL_BUTTON_MIDDLE: return ButtonMessages{WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};
    default: return std::nullopt;  // X1, X2: no message
  }
}

// The button's bit in SDL's button state; 0 for numbers it cannot hold.
Uint32 ButtonMask(Uint8 button) { return button >= 1 && button <= 32 ? SDL_BUTTON(button) : 0u; }

// The wParam of a pointer message: buttons held and Shift / Ctrl.
WPARAM PointerKeyFlags(Uint32 buttons, SDL_Keymod mods) {
  WPARAM flags = 0;
  if (buttons & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) flags |= MK_MBUTTON;
  if (mods & KMOD_SHIFT) flags |= MK_SHIFT;
  if (mods & KMOD_CTRL) flags |= MK_CONTROL;
  return flags;
}

// Window coordinates as two 16-bit words: a captured drag beyond the left or
// top edge wraps around, as Win32 reports it, and GET_X_LPARAM / GET_Y_LPARAM
// read it back negative.
LPARAM PointerPosition(Sint32 x, Sint32 y) { return MAKELPARAM(x, y); }

void TranslateMotion(const SDL_MouseMotionEvent& motion, TWindowState& state, SDL_Keymod mods, TMessageBatch& batch) {
  state.Buttons = motion.state;  // the motion's own view wins over our tracking
  batch.Push(WM_MOUSEMOVE, PointerKeyFlags(state.Buttons, mods), PointerPosition(motion.x, motion.y));
}

void TranslateButton(const SDL_MouseButtonEvent& button, TWindowState& state, SDL_Keymod mods, TMessageBatch& batch) {
  const bool pressed = button.type == SDL_MOUSEBUTTONDOWN;
  // The flags are those after the change: a press includes its own button,
  // a release does not.
  if (pressed)
    state.Buttons |= ButtonMask(button.button);
  else
    state.Buttons &= ~ButtonMask(button.button);

  const std::optional<ButtonMessages> messages = MessagesOfButton(button.button);
  if (!messages) return;
  // SDL counts the presses of a multi-click; Win32 makes every second one a
  // double-click and starts over with the next.
  const bool doubleClick = pressed && button.clicks % 2 == 0;
  const UINT msg = !pressed ? messages->Up : doubleClick ? messages->DoubleClick : messages->Down;
  batch.Push(msg, PointerKeyFlags(state.Buttons, mods), PointerPosition(button.x, button.y));
}

// The wheel's movement in notches, positive away from the user, whatever the
// system's natural-scrolling setting.
float WheelMovement(const SDL_MouseWheelEvent& wheel) {
  return wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.preciseY : wheel.preciseY;
}

// Takes the whole notches out of the accumulated movement; the fraction stays
// for the next event. A turn the other way starts the count afresh, so a
// touchpad's back-and-forth jitter does not add up to a notch.
int TakeWholeNotches(float movement, TWindowState& state) {
  const bool reversed =
      (movement > 0.0f && state.WheelRemainder < 0.0f) || (movement < 0.0f && state.WheelRemainder > 0.0f);
  if (reversed) state.WheelRemainder = 0.0f;
  state.WheelRemainder += movement;
  const float whole = std::trunc(state.WheelRemainder);
  state.WheelRemainder -= whole;
  constexpr float most = static_cast<float>(TMessageBatch::Capacity);
  return static_cast<int>(std::clamp(whole, -most, most));
}

void TranslateWheel(const SDL_MouseWheelEvent& wheel, TWindowState& state, SDL_Keymod mods, TMessageBatch& batch) {
  const float movement = WheelMovement(wheel);
  // A horizontal-only scroll moves nothing here and keeps the remainder.
  if (movement == 0.0f || !std::isfinite(movement)) return;
  const int notches = TakeWholeNotches(movement, state);
  const int delta = notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA;
  const WPARAM wParam = MAKEWPARAM(static_cast<int>(PointerKeyFlags(state.Buttons, mods)), delta);
  // lParam is the pointer in window coordinates (Win32 gives screen ones;
  // no handler reads it).
  const LPARAM lParam = PointerPosition(wheel.mouseX, wheel.mouseY);
  for (int i = 0; i < std::abs(notches); ++i) batch.Push(WM_MOUSEWHEEL, wParam, lParam);
}

// ---- Keyboard --------------------------------------------------------------

// Bits 16-20 of a key message: the other keys and the buttons held.
LPARAM KeyShiftState(Uint16 mods, Uint32 buttons) {
  LPARAM flags = 0;
  if (mods & KMOD_SHIFT) flags |= KF_SHIFT;
  if (mods & KMOD_CTRL) flags |= KF_CONTROL;
  if (buttons & SDL_BUTTON_LMASK) flags |= KF_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) flags |= KF_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) flags |= KF_MBUTTON;
  return flags;
}

// Key messages take the modifiers from the event, which SDL has already
// updated for a modifier key itself: pressing Alt gives WM_SYSKEYDOWN
// VK_MENU, as on Win32.
void TranslateKey(const SDL_KeyboardEvent& key, const TWindowState& state, TMessageBatch& batch) {
  const WORD vk = VirtualKeyFromSDL(key.keysym.scancode, key.keysym.sym);
  if (vk == 0) return;
  const bool pressed = key.type == SDL_KEYDOWN;
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;

  constexpr LPARAM repeatCount = 1;  // SDL sends every auto-repeat on its own
  LPARAM lParam = repeatCount | KeyShiftState(key.keysym.mod, state.Buttons);
  if (alt) lParam |= KF_ALTDOWN;
  if (!pressed)
    lParam |= KF_REPEAT | KeyTransitionUp;
  else if (key.repeat)
    lParam |= KF_REPEAT;

  const UINT msg = pressed ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  batch.Push(msg, vk, lParam);
}

// Typed text: one WM_UNICHAR per character, wParam its code point. A byte
// that does not start a well-formed UTF-8 sequence is skipped.
void TranslateText(const SDL_TextInputEvent& text, TMessageBatch& batch) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.text);
  for (std::size_t i = 0; i < sizeof text.text && bytes[i] != 0;) {
    const unsigned char lead = bytes[i];
    const int length = lead < 0x80             ? 1
                       : (lead & 0xE0) == 0xC0 ? 2
                       : (lead & 0xF0) == 0xE0 ? 3
                       : (lead & 0xF8) == 0xF0 ? 4
                                               : 0;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
    bool wellFormed = length > 0 && i + static_cast<std::size_t>(length) <= sizeof text.text;
    for (int k = 1; wellFormed && k < length; ++k) {
      const unsigned char next = bytes[i + static_cast<std::size_t>(k)];
      wellFormed = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (!wellFormed) {
      ++i;
      continue;
    }
    batch.Push(WM_UNICHAR, static_cast<WPARAM>(code), 0);
    i += static_cast<std::size_t>(length);
  }
}

// ---- Window ----------------------------------------------------------------

// A maximise or restore the user or the window manager made; the one our
// own ShowWindow asked for is already known to the form.
void TranslateStateChange(WPARAM command, TWindowState& state, TMessageBatch& batch) {
  if (state.OwnStateChangePending) {
    state.OwnStateChangePending = false;
    return;
  }
  batch.Push(WM_SYSCOMMAND, command, 0);
}

void TranslateWindowEvent(const SDL_WindowEvent& window, TWindowState& state, TMessageBatch& batch) {
  switch (window.event) {
    case SDL_WINDOWEVENT_EXPOSED: batch.Push(WM_PAINT, 0, 0); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      batch.Push(WM_SIZE, state.Maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 MAKELPARAM(state.DrawableWidth, state.DrawableHeight));
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      state.Minimized = true;
      batch.Push(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      state.Minimized = false;
      TranslateStateChange(SC_MAXIMIZE, state, batch);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      state.Minimized = false;
      TranslateStateChange(SC_RESTORE, state, batch);
      break;
    case SDL_WINDOWEVENT_SHOWN: state.Hidden = false; break;
    case SDL_WINDOWEVENT_HIDDEN: state.Hidden = true; break;
    case SDL_WINDOWEVENT_CLOSE: batch.Push(WM_CLOSE, 0, 0); break;
    default: break;
  }
}

}  // namespace

TMessageBatch TranslateEvent(const SDL_Event& event, TWindowState& state, SDL_Keymod mods) {
  TMessageBatch batch;
  switch (event.type) {
    case SDL_WINDOWEVENT: TranslateWindowEvent(event.window, state, batch); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(event.key, state, batch); break;
    case SDL_MOUSEMOTION: TranslateMotion(event.motion, state, mods, batch); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateButton(event.button, state, mods, batch); break;
    case SDL_MOUSEWHEEL: TranslateWheel(event.wheel, state, mods, batch); break;
    case SDL_TEXTINPUT: TranslateText(event.text, batch); break;
    default: break;
  }
  return batch;
}
