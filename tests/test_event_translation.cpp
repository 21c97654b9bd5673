// The SDL event translation and the key map, driven by hand-made SDL events:
// the messages a Win32 window would receive, parameter by parameter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "EventTranslation.h"
#include "KeyMap.h"

namespace {

// ---- Events and messages ---------------------------------------------------

SDL_Event Motion(int x, int y, Uint32 buttons) {
  // The builders below fill in only the fields a test depends on. Here `state` holds every button
  // down during the move, not one that has just changed.
  SDL_Event e{};
  e.motion.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.state = buttons;
  return e;
}

// The pressed or released state follows from the type, so the two cannot disagree. Position and
// click count have defaults, which is why tests that care only about flags can expect an lParam of
// 0.
SDL_Event Button(Uint32 type, Uint8 button, int x = 0, int y = 0, Uint8 clicks = 1) {
  SDL_Event e{};
  e.button.type = type;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  return e;
}
// The click count matters for presses alone: it is what separates a plain button-down from a
// double click.
SDL_Event Press(Uint8 button, Uint8 clicks = 1) { return Button(SDL_MOUSEBUTTONDOWN, button, 0, 0, clicks); }
SDL_Event Release(Uint8 button) { return Button(SDL_MOUSEBUTTONUP, button); }

SDL_Event Wheel(float preciseY, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, int x = 0, int y = 0) {
  SDL_Event e{};
  e.wheel.type = SDL_MOUSEWHEEL;
  e.wheel.y = static_cast<Sint32>(preciseY);
  // Fractions of a notch travel only in preciseY. An amount of 0.25 leaves the integer y at 0, so
  // the smooth scrolling cases depend on this field.
  e.wheel.preciseY = preciseY;
  e.wheel.direction = direction;
  e.wheel.mouseX = x;
  e.wheel.mouseY = y;
  return e;
}

// Scancode (the key's position) and keycode (what the layout puts there) are separate arguments so
// that a test can pose as a foreign layout. The modifiers are stored in the event itself, apart
// from those passed to Translate.
SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = keycode;
  e.key.keysym.mod = mod;
  return e;
}

// No size is put in the event. The WM_SIZE tests set it in TWindowState instead, and that is where
// the expected width and height come from.
SDL_Event Window(SDL_WindowEventID id) {
  SDL_Event e{};
  e.window.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  return e;
}

// The parts of a message that the tests compare. With the defaulted equality whole vectors can be
// compared, so one EXPECT_EQ checks the number of messages and their order as well as their
// values.
struct Sent {
  UINT Msg;
  WPARAM W;
  LPARAM L;
  bool operator==(const Sent&) const = default;
};
// GoogleTest finds this through argument-dependent lookup when a comparison fails. Without it, a
// Sent would be printed as raw bytes.
[[maybe_unused]] void PrintTo(const Sent& s, std::ostream* os) {
  *os << "{msg " << s.Msg << ", wParam 0x" << std::hex << s.W << ", lParam 0x" << s.L << std::dec << "}";
}

// The state is passed by reference and outlives the call: held buttons, the wheel remainder and a
// pending window change carry over to the next event. Tests of a sequence share one state;
// independent cases need a fresh one.
std::vector<Sent> Translate(const SDL_Event& event, TWindowState& state, SDL_Keymod mods = KMOD_NONE) {
  std::vector<Sent> sent;
  for (const TMessage& m : TranslateEvent(event, state, mods)) sent.push_back({m.Msg, m.WParam, m.LParam});
  return sent;
}

// Masks in SDL's own layout, as used in motion events and TWindowState::Buttons. They are not the
// MK_ flags of the messages: SDL's right button mask is 4 while MK_RBUTTON is 2, so the bits have
// to be mapped and cannot be copied.
const Uint32 L = SDL_BUTTON_LMASK;
const Uint32 R = SDL_BUTTON_RMASK;
const Uint32 M = SDL_BUTTON_MMASK;

// ---- Pointer position and flags --------------------------------------------

struct PositionCase {
  int X, Y;
  WORD LowWord, HighWord;  // what a handler reading unsigned words sees
};

// A coordinate is cut to 16 bits, so -1 is stored as 65536 - 1 = 65535. The last case takes both
// ends of the signed range, 32767 and -32768. Moves, presses and releases must all pack the
// position alike.
TEST(PointerMessages, PositionsAreSixteenBitWordsThatReadBackSigned) {
  const PositionCase cases[] = {
      {10, 20, 10, 20},         {0, 0, 0, 0},
      {-1, 5, 65535, 5},       // one pixel left of a captured drag
      {-2, -1, 65534, 65535},  // left of and above the client area
      {1921, 1081, 1921, 1081}, {32767, -32768, 32767, 32768},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.X << ", " << c.Y);
    for (const SDL_Event& event : {Motion(c.X, c.Y, 0), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.X, c.Y),
                                   Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, c.X, c.Y)}) {
      // A fresh state for each event, so that the press does not leave a button held for the
      // release that follows.
      TWindowState state;
      const std::vector<Sent> sent = Translate(event, state);
      ASSERT_EQ(sent.size(), 1u);
      // The same lParam is read in two ways: LOWORD and HIWORD give the unsigned words, while the
      // GET_ macros below extend the sign and must return the original coordinates.
      EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(sent[0].L)), c.LowWord);
      EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(sent[0].L)), c.HighWord);
      EXPECT_EQ(GET_X_LPARAM(sent[0].L), c.X);
      EXPECT_EQ(GET_Y_LPARAM(sent[0].L), c.Y);
    }
  }
}

// Buttons is an SDL mask and Mods the keyboard state passed beside the event; Expected combines
// both as MK_ flags.
struct FlagsCase {
  const char* What;
  Uint32 Buttons;
  SDL_Keymod Mods;
  WPARAM Expected;
};

// The state is new in each case, so the button flags can come only from the motion event's own
// mask. Left and right modifier keys give the same flag, and a side button held alone leaves
// wParam at 0.
TEST(PointerMessages, MoveCarriesTheButtonsAndShiftStateHeld) {
  const FlagsCase cases[] = {
      {"nothing", 0, KMOD_NONE, 0},
      {"left", L, KMOD_NONE, MK_LBUTTON},
      {"right", R, KMOD_NONE, MK_RBUTTON},
      {"middle", M, KMOD_NONE, MK_MBUTTON},
      {"left and right", L | R, KMOD_NONE, MK_LBUTTON | MK_RBUTTON},
      {"left with left shift", L, KMOD_LSHIFT, MK_LBUTTON | MK_SHIFT},
      {"left with right shift", L, KMOD_RSHIFT, MK_LBUTTON | MK_SHIFT},
      {"right with ctrl", R, KMOD_RCTRL, MK_RBUTTON | MK_CONTROL},
      {"shift and ctrl alone", 0, SDL_Keymod(KMOD_LSHIFT | KMOD_LCTRL), MK_SHIFT | MK_CONTROL},
      {"alt and the locks add nothing", L, SDL_Keymod(KMOD_LALT | KMOD_CAPS | KMOD_NUM), MK_LBUTTON},
      {"side buttons add nothing", SDL_BUTTON_X1MASK | SDL_BUTTON_X2MASK, KMOD_NONE, 0},
  };
  for (const FlagsCase& c : cases) {
    SCOPED_TRACE(c.What);
    TWindowState state;
    EXPECT_EQ(Translate(Motion(3, 4, c.Buttons), state, c.Mods),
              (std::vector<Sent>{{WM_MOUSEMOVE, c.Expected, MAKELPARAM(3, 4)}}));
  }
}

// One event with the modifiers held at that moment, and the single message it must produce.
struct ButtonStep {
  SDL_Event Event;
  SDL_Keymod Mods;
  UINT Msg;
  WPARAM Flags;
};

// Runs the steps in order on one state, so the flags expected at a step depend on the presses and
// releases before it. Each step must send exactly one message; adding or moving a step changes
// what later ones should expect.
void RunButtonSteps(std::initializer_list<ButtonStep> steps) {
  TWindowState state;
  int n = 0;
  for (const ButtonStep& step : steps) {
    SCOPED_TRACE(testing::Message() << "step " << ++n);
    // The position is 0, 0 because Press and Release leave the pointer there.
    EXPECT_EQ(Translate(step.Event, state, step.Mods), (std::vector<Sent>{{step.Msg, step.Flags, MAKELPARAM(0, 0)}}));
  }
}

// wParam describes the buttons after the change, as in Win32: the press already counts its own
// button and the release no longer does.
TEST(PointerMessages, PressIncludesItsButtonAndReleaseDoesNot) {
  RunButtonSteps({
      {Press(SDL_BUTTON_LEFT), KMOD_NONE, WM_LBUTTONDOWN, MK_LBUTTON},
      {Release(SDL_BUTTON_LEFT), KMOD_NONE, WM_LBUTTONUP, 0},
      {Press(SDL_BUTTON_RIGHT), KMOD_NONE, WM_RBUTTONDOWN, MK_RBUTTON},
      {Release(SDL_BUTTON_RIGHT), KMOD_NONE, WM_RBUTTONUP, 0},
      {Press(SDL_BUTTON_MIDDLE), KMOD_NONE, WM_MBUTTONDOWN, MK_MBUTTON},
      {Release(SDL_BUTTON_MIDDLE), KMOD_NONE, WM_MBUTTONUP, 0},
  });
}

// Buttons are remembered between events, modifiers are not: the Shift of the second step is gone
// in the third. Releasing left while right is down leaves MK_RBUTTON, and the middle press then
// adds MK_MBUTTON to it.
TEST(PointerMessages, ButtonsHeldTogetherAreTrackedAcrossEvents) {
  RunButtonSteps({
      {Press(SDL_BUTTON_LEFT), KMOD_NONE, WM_LBUTTONDOWN, MK_LBUTTON},
      {Press(SDL_BUTTON_RIGHT), KMOD_LSHIFT, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT},
      {Release(SDL_BUTTON_LEFT), KMOD_LCTRL, WM_LBUTTONUP, MK_RBUTTON | MK_CONTROL},
      {Press(SDL_BUTTON_MIDDLE), KMOD_NONE, WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON},
      {Release(SDL_BUTTON_RIGHT), KMOD_NONE, WM_RBUTTONUP, MK_MBUTTON},
      {Release(SDL_BUTTON_MIDDLE), KMOD_NONE, WM_MBUTTONUP, 0},
  });
}

TEST(PointerMessages, MotionStateReplacesTheTrackedButtons) {
  // A release lost outside the window: the next motion tells the truth.
  TWindowState state;
  Translate(Press(SDL_BUTTON_LEFT), state);
  // Left is tracked as held, but the motion reports right alone, so the message carries right
  // alone. The middle press after it shows that the stored state was replaced too: it gives right
  // and middle, without left.
  EXPECT_EQ(Translate(Motion(0, 0, R), state), (std::vector<Sent>{{WM_MOUSEMOVE, MK_RBUTTON, 0}}));
  EXPECT_EQ(Translate(Press(SDL_BUTTON_MIDDLE), state),
            (std::vector<Sent>{{WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, 0}}));
}

// A side button changes state.Buttons and sends no message. The left press made while it is held
// still carries MK_LBUTTON alone, and releasing the side button must clear its own bit and leave
// left set.
TEST(PointerMessages, SideButtonsAreTrackedButSendNothing) {
  TWindowState state;
  EXPECT_TRUE(Translate(Press(SDL_BUTTON_X1), state).empty());
  EXPECT_EQ(state.Buttons, SDL_BUTTON_X1MASK);
  EXPECT_EQ(Translate(Press(SDL_BUTTON_LEFT), state), (std::vector<Sent>{{WM_LBUTTONDOWN, MK_LBUTTON, 0}}));
  EXPECT_TRUE(Translate(Release(SDL_BUTTON_X1), state).empty());
  EXPECT_EQ(state.Buttons, L);
}

// Held is the flag of the pressed button, expected on plain and double-click messages alike.
struct ClickCase {
  Uint8 Button;
  UINT Down, DoubleClick;
  WPARAM Held;
};

// SDL keeps counting quick presses 1, 2, 3, 4, whereas a Win32 window sees down, double click,
// down, double click. An even count therefore gives the double-click message, and a third press is
// a plain one again.
TEST(PointerMessages, EverySecondPressOfAMultiClickIsADoubleClick) {
  const ClickCase cases[] = {
      {SDL_BUTTON_LEFT, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, MK_LBUTTON},
      {SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, MK_RBUTTON},
      {SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK, MK_MBUTTON},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << int(c.Button));
    TWindowState state;
    const UINT expected[] = {c.Down, c.DoubleClick, c.Down, c.DoubleClick};
    for (Uint8 clicks = 1; clicks <= 4; ++clicks) {
      SCOPED_TRACE(testing::Message() << "press " << int(clicks));
      EXPECT_EQ(Translate(Press(c.Button, clicks), state), (std::vector<Sent>{{expected[clicks - 1], c.Held, 0}}));
      // A double click is released like any other press: one message each time, and the button is
      // no longer held when the next press comes.
      EXPECT_EQ(Translate(Release(c.Button), state).size(), 1u);
    }
  }
}

// ---- Wheel -----------------------------------------------------------------

struct WheelStep {
  // In notches, before the direction is applied; positive means away from the user when the
  // direction is normal.
  float Amount;
  Uint32 Direction;
  std::vector<int> Deltas;  // of the messages this event sends
};

// The steps share one state, so fractions build up from one to the next.
struct WheelCase {
  const char* What;
  std::vector<WheelStep> Steps;
  float Remainder;  // left over after the last step
};

const Uint32 Normal = SDL_MOUSEWHEEL_NORMAL;
const Uint32 Flipped = SDL_MOUSEWHEEL_FLIPPED;

// A whole notch is a delta of 120, and three notches are three messages, not one of 360. For
// example -0.5 and then -0.75 make -1.25: one message of -120, with -0.25 kept. A change of
// direction drops what was collected: after 0.75, a step of -0.5 starts from zero, so the next
// -0.5 completes a notch. A vertical amount of 0 is no reversal and keeps the remainder.
TEST(WheelMessages, SendOneMessagePerWholeNotch) {
  const WheelCase cases[] = {
      {"one notch away", {{1.0f, Normal, {120}}}, 0.0f},
      {"one notch towards", {{-1.0f, Normal, {-120}}}, 0.0f},
      {"natural scrolling flips the sign", {{1.0f, Flipped, {-120}}, {-1.0f, Flipped, {120}}}, 0.0f},
      {"three notches at once", {{3.0f, Normal, {120, 120, 120}}}, 0.0f},
      {"smooth scrolling adds up to a notch", {{0.25f, Normal, {}}, {0.25f, Normal, {}}, {0.5f, Normal, {120}}}, 0.0f},
      {"smooth scrolling towards", {{-0.5f, Normal, {}}, {-0.75f, Normal, {-120}}}, -0.25f},
      {"the fraction is kept", {{2.5f, Normal, {120, 120}}, {0.5f, Normal, {120}}}, 0.0f},
      {"a reversal starts the count afresh", {{0.75f, Normal, {}}, {-0.5f, Normal, {}}, {-0.5f, Normal, {-120}}}, 0.0f},
      {"a flipped reversal as well", {{0.75f, Flipped, {}}, {-0.5f, Flipped, {}}, {-0.5f, Flipped, {120}}}, 0.0f},
      {"a horizontal scroll keeps the remainder",
       {{0.5f, Normal, {}}, {0.0f, Normal, {}}, {0.5f, Normal, {120}}},
       0.0f},
      {"less than a notch sends nothing", {{0.1f, Normal, {}}}, 0.1f},
  };
  for (const WheelCase& c : cases) {
    SCOPED_TRACE(c.What);
    TWindowState state;
    int n = 0;
    for (const WheelStep& step : c.Steps) {
      SCOPED_TRACE(testing::Message() << "step " << ++n);
      std::vector<int> deltas;
      for (const Sent& s : Translate(Wheel(step.Amount, step.Direction), state)) {
        EXPECT_EQ(s.Msg, WM_MOUSEWHEEL);
        // The delta is the signed high word of wParam. Read as an unsigned word, -120 would appear
        // as 65416.
        deltas.push_back(GET_WHEEL_DELTA_WPARAM(s.W));
      }
      EXPECT_EQ(deltas, step.Deltas);
    }
    // Checked after the last step, because a wrong remainder would show only in a later event's
    // messages.
    EXPECT_FLOAT_EQ(state.WheelRemainder, c.Remainder);
  }
}

// A batch has a fixed capacity, so a huge amount fills it and the rest is dropped. The remainder
// must end at 0: if the surplus were kept, later small movements would go on sending full batches.
TEST(WheelMessages, AFlingSendsNoMoreThanOneBatchHolds) {
  for (const float amount : {1000.0f, -1e30f}) {
    SCOPED_TRACE(amount);
    TWindowState state;
    const std::vector<Sent> sent = Translate(Wheel(amount), state);
    EXPECT_EQ(sent.size(), TMessageBatch::Capacity);
    for (const Sent& s : sent) EXPECT_EQ(std::abs(GET_WHEEL_DELTA_WPARAM(s.W)), WHEEL_DELTA);
    EXPECT_FLOAT_EQ(state.WheelRemainder, 0.0f);
  }
}

// One state runs through all the amounts, so they meet each other's remainders: 0.9 and 0.2 make
// 1.1 and send a notch, then -1.7 reverses the direction. Only the deltas are checked, not how
// many messages there are. Both zeros and 1e-8 must not yield a message with an empty delta.
TEST(WheelMessages, NeverSendAZeroDelta) {
  TWindowState state;
  for (const float amount : {0.3f, -0.3f, 0.9f, 0.2f, -1.7f, 2.2f, 0.0f, -0.0f, 1e-8f, -1.0f, 0.99f, 0.02f}) {
    for (const Sent& s : Translate(Wheel(amount), state)) EXPECT_NE(GET_WHEEL_DELTA_WPARAM(s.W), 0) << amount;
  }
}

TEST(WheelMessages, CarryTheKeyFlagsAndThePointer) {
  TWindowState state;
  // A wheel event has no button mask of its own, so the held right button can reach the wheel
  // message only through the tracked state.
  Translate(Press(SDL_BUTTON_RIGHT), state);
  const std::vector<Sent> sent = Translate(Wheel(1.0f, Normal, -3, 40), state, KMOD_LCTRL);
  ASSERT_EQ(sent.size(), 1u);
  // The low word of wParam holds the key flags and the high word the delta; the pointer goes
  // through as the event gives it, negative values included.
  EXPECT_EQ(LOWORD(sent[0].W), MK_RBUTTON | MK_CONTROL);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(sent[0].W), WHEEL_DELTA);
  EXPECT_EQ(GET_X_LPARAM(sent[0].L), -3);
  EXPECT_EQ(GET_Y_LPARAM(sent[0].L), 40);
}

// ---- Keys ------------------------------------------------------------------

constexpr LPARAM KeyUpBits = KF_REPEAT | (LPARAM{1} << 31);  // was down, is released

// Buttons is put into the state before the event, as if earlier presses had been seen. LParam
// starts from 1, the repeat count, and the KF_ bits are added to it.
struct KeyCase {
  const char* What;
  SDL_Event Event;
  Uint32 Buttons;
  UINT Msg;
  WPARAM Vk;
  LPARAM LParam;
};

// Alt alone decides between the SYS and the plain messages, and AltGr counts as Alt. Shift does
// not alter the virtual key: 'B' stays 'B' and the main plus key stays VK_OEM_PLUS, with KF_SHIFT
// added. A release carries KeyUpBits besides its modifiers and buttons.
TEST(KeyMessages, CarryTheVirtualKeyAndTheShiftState) {
  const KeyCase cases[] = {
      {"Enter", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN), 0, WM_KEYDOWN, VK_RETURN, 1},
      {"auto-repeat", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, true), 0, WM_KEYDOWN, VK_RETURN,
       1 | KF_REPEAT},
      {"letter with Caps Lock", Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_CAPS), 0, WM_KEYDOWN, 'A', 1},
      {"letter with Shift", Key(SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b, KMOD_LSHIFT), 0, WM_KEYDOWN, 'B', 1 | KF_SHIFT},
      {"digit with Ctrl", Key(SDL_KEYDOWN, SDL_SCANCODE_3, SDLK_3, KMOD_RCTRL), 0, WM_KEYDOWN, '3', 1 | KF_CONTROL},
      {"main plus", Key(SDL_KEYDOWN, SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LSHIFT), 0, WM_KEYDOWN, VK_OEM_PLUS,
       1 | KF_SHIFT},
      {"plus key of a German layout", Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHTBRACKET, SDLK_PLUS), 0, WM_KEYDOWN,
       VK_OEM_PLUS, 1},
      {"minus key of a German layout", Key(SDL_KEYDOWN, SDL_SCANCODE_SLASH, SDLK_MINUS), 0, WM_KEYDOWN, VK_OEM_MINUS,
       1},
      {"keypad plus", Key(SDL_KEYDOWN, SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS), 0, WM_KEYDOWN, VK_ADD, 1},
      {"keypad enter", Key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), 0, WM_KEYDOWN, VK_RETURN, 1},
      {"with Alt", Key(SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT), 0, WM_SYSKEYDOWN, VK_F1 + 3, 1 | KF_ALTDOWN},
      {"with AltGr", Key(SDL_KEYDOWN, SDL_SCANCODE_E, SDLK_e, KMOD_RALT), 0, WM_SYSKEYDOWN, 'E', 1 | KF_ALTDOWN},
      {"Alt itself", Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), 0, WM_SYSKEYDOWN, VK_MENU,
       1 | KF_ALTDOWN},
      {"repeat with Alt and Shift", Key(SDL_KEYDOWN, SDL_SCANCODE_1, SDLK_1, KMOD_LALT | KMOD_LSHIFT, true), 0,
       WM_SYSKEYDOWN, '1', 1 | KF_SHIFT | KF_ALTDOWN | KF_REPEAT},
      {"buttons held", Key(SDL_KEYDOWN, SDL_SCANCODE_0, SDLK_0), L | R | M, WM_KEYDOWN, '0',
       1 | KF_LBUTTON | KF_RBUTTON | KF_MBUTTON},
      {"right button held", Key(SDL_KEYDOWN, SDL_SCANCODE_0, SDLK_0), R, WM_KEYDOWN, '0', 1 | KF_RBUTTON},
      {"release", Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), 0, WM_KEYUP, VK_ESCAPE, 1 | KeyUpBits},
      {"release with Alt", Key(SDL_KEYUP, SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT), 0, WM_SYSKEYUP, VK_F1,
       1 | KF_ALTDOWN | KeyUpBits},
      {"release with Ctrl and a button", Key(SDL_KEYUP, SDL_SCANCODE_L, SDLK_l, KMOD_LCTRL), L, WM_KEYUP, 'L',
       1 | KF_CONTROL | KF_LBUTTON | KeyUpBits},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.What);
    TWindowState state;
    state.Buttons = c.Buttons;
    // The key's own modifiers count, not the ones passed for pointer messages.
    EXPECT_EQ(Translate(c.Event, state, KMOD_NONE), (std::vector<Sent>{{c.Msg, c.Vk, c.LParam}}));
    // The opposite extreme: every modifier is passed in and the message must stay the same. Both
    // calls use one state, so this also shows that the first key event left nothing behind that
    // alters the second.
    EXPECT_EQ(Translate(c.Event, state, SDL_Keymod(KMOD_SHIFT | KMOD_CTRL | KMOD_ALT)),
              (std::vector<Sent>{{c.Msg, c.Vk, c.LParam}}));
  }
}

// These keys have no entry in the key map, whose answer is then 0. The event must be dropped, not
// sent as a message with virtual key 0.
TEST(KeyMessages, KeysWithoutAVirtualKeySendNothing) {
  TWindowState state;
  EXPECT_TRUE(Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_F13, SDLK_F13), state).empty());
  EXPECT_TRUE(Translate(Key(SDL_KEYUP, SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN), state).empty());
  EXPECT_TRUE(Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN), state).empty());
}

// ---- Key map ---------------------------------------------------------------

struct KeyMapCase {
  // Vk is 0 for a key that has no virtual key code.
  const char* What;
  SDL_Scancode Scancode;
  SDL_Keycode Keycode;
  WORD Vk;
};

// Position and layout take turns in deciding. A Latin letter follows the layout, so SDLK_a on the
// US Q key is 'A'; a Cyrillic one falls back to the key's position. The digit row goes by position
// even where the layout gives an ampersand, and so does the keypad, whatever Num Lock does. Cases
// written as plain numbers, such as 187 for the main plus, also pin the values of the VK_
// constants.
TEST(KeyMap, MapsKeysToVirtualKeyCodes) {
  const KeyMapCase cases[] = {
      {"digit 0", SDL_SCANCODE_0, SDLK_0, 48},
      {"digit 1", SDL_SCANCODE_1, SDLK_1, 49},
      {"digit 9", SDL_SCANCODE_9, SDLK_9, 57},
      {"digit row of a French layout", SDL_SCANCODE_1, SDLK_AMPERSAND, '1'},
      {"digit row of a French layout, 0", SDL_SCANCODE_0, 0xE0 /* a grave */, '0'},
      {"letter a", SDL_SCANCODE_A, SDLK_a, 65},
      {"letter z", SDL_SCANCODE_Z, SDLK_z, 90},
      {"French A on the US Q key", SDL_SCANCODE_Q, SDLK_a, 'A'},
      {"French M on the US ; key", SDL_SCANCODE_SEMICOLON, SDLK_m, 'M'},
      {"German Z on the US Y key", SDL_SCANCODE_Y, SDLK_z, 'Z'},
      {"Cyrillic letter by its position", SDL_SCANCODE_F, 0x0430 /* a */, 'F'},
      {"Cyrillic letter on a punctuation key", SDL_SCANCODE_SEMICOLON, 0x0436, VK_OEM_1},
      {"main plus", SDL_SCANCODE_EQUALS, SDLK_EQUALS, 187},
      {"main minus", SDL_SCANCODE_MINUS, SDLK_MINUS, 189},
      {"comma", SDL_SCANCODE_COMMA, SDLK_COMMA, VK_OEM_COMMA},
      {"period", SDL_SCANCODE_PERIOD, SDLK_PERIOD, VK_OEM_PERIOD},
      {"slash", SDL_SCANCODE_SLASH, SDLK_SLASH, VK_OEM_2},
      {"grave", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, VK_OEM_3},
      {"left bracket", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, VK_OEM_4},
      {"backslash", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, VK_OEM_5},
      {"right bracket", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, VK_OEM_6},
      {"apostrophe", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, VK_OEM_7},
      {"keypad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, 96},
      {"keypad 1", SDL_SCANCODE_KP_1, SDLK_KP_1, 97},
      {"keypad 9", SDL_SCANCODE_KP_9, SDLK_KP_9, 105},
      {"keypad 7 with Num Lock off", SDL_SCANCODE_KP_7, SDLK_HOME, VK_NUMPAD0 + 7},
      {"keypad plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, VK_ADD},
      {"keypad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, VK_SUBTRACT},
      {"keypad multiply", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, VK_MULTIPLY},
      {"keypad divide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, VK_DIVIDE},
      {"keypad period", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, VK_DECIMAL},
      {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, VK_RETURN},
      {"Return", SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
      {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
      {"Caps Lock remapped to Escape", SDL_SCANCODE_CAPSLOCK, SDLK_ESCAPE, VK_ESCAPE},
      {"F1", SDL_SCANCODE_F1, SDLK_F1, 112},
      {"F5", SDL_SCANCODE_F5, SDLK_F5, 116},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, 123},
      {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, VK_SPACE},
      {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, VK_TAB},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, VK_BACK},
      {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, VK_LEFT},
      {"Up", SDL_SCANCODE_UP, SDLK_UP, VK_UP},
      {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, VK_RIGHT},
      {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, VK_DOWN},
      {"Home", SDL_SCANCODE_HOME, SDLK_HOME, VK_HOME},
      {"End", SDL_SCANCODE_END, SDLK_END, VK_END},
      {"Page Up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, VK_PRIOR},
      {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, VK_NEXT},
      {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, VK_INSERT},
      {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, VK_DELETE},
      {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, VK_SHIFT},
      {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, VK_SHIFT},
      {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, VK_CONTROL},
      {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, VK_CONTROL},
      {"left Alt", SDL_SCANCODE_LALT, SDLK_LALT, VK_MENU},
      {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, VK_MENU},
      {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, VK_CAPITAL},
      {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
      {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, VK_PAUSE},
      {"F13", SDL_SCANCODE_F13, SDLK_F13, 0},
      {"Print Screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0},
      {"menu key", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 0},
      {"left GUI", SDL_SCANCODE_LGUI, SDLK_LGUI, 0},
      {"unknown", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0},
  };
  for (const KeyMapCase& c : cases) {
    EXPECT_EQ(VirtualKeyFromSDL(c.Scancode, c.Keycode), c.Vk) << c.What;
  }
}

// ---- Window ----------------------------------------------------------------

struct WindowCase {
  // Maximized is set in the state beforehand; an empty Expected means that the event sends
  // nothing.
  const char* What;
  SDL_WindowEventID Id;
  bool Maximized;
  std::vector<Sent> Expected;
};

// WM_SIZE takes its dimensions from the state and its kind from Maximized, except that minimising
// reports 0 by 0 even though the state still holds 1600 by 1200. A maximise or restore with no
// change of our own pending arrives as WM_SYSCOMMAND, separately from the size change.
TEST(WindowMessages, TranslateTheWindowsChanges) {
  const WindowCase cases[] = {
      {"exposed", SDL_WINDOWEVENT_EXPOSED, false, {{WM_PAINT, 0, 0}}},
      {"size changed", SDL_WINDOWEVENT_SIZE_CHANGED, false, {{WM_SIZE, SIZE_RESTORED, MAKELPARAM(1600, 1200)}}},
      {"size changed while maximised",
       SDL_WINDOWEVENT_SIZE_CHANGED,
       true,
       {{WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1600, 1200)}}},
      {"minimised", SDL_WINDOWEVENT_MINIMIZED, false, {{WM_SIZE, SIZE_MINIMIZED, 0}}},
      {"maximised by the user", SDL_WINDOWEVENT_MAXIMIZED, true, {{WM_SYSCOMMAND, SC_MAXIMIZE, 0}}},
      {"restored by the user", SDL_WINDOWEVENT_RESTORED, false, {{WM_SYSCOMMAND, SC_RESTORE, 0}}},
      {"close request", SDL_WINDOWEVENT_CLOSE, false, {{WM_CLOSE, 0, 0}}},
      // SDL follows every RESIZED with a SIZE_CHANGED: one WM_SIZE, not two.
      {"resized", SDL_WINDOWEVENT_RESIZED, false, {}},
      {"shown", SDL_WINDOWEVENT_SHOWN, false, {}},
      {"moved", SDL_WINDOWEVENT_MOVED, false, {}},
      {"focus", SDL_WINDOWEVENT_FOCUS_GAINED, false, {}},
      {"pointer enters", SDL_WINDOWEVENT_ENTER, false, {}},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.What);
    TWindowState state;
    state.DrawableWidth = 1600;  // drawable pixels, not window coordinates
    state.DrawableHeight = 1200;
    state.Maximized = c.Maximized;
    EXPECT_EQ(Translate(Window(c.Id), state), c.Expected);
  }
}

// SDL reports a maximise in the same way whoever caused it, so OwnStateChangePending tells the two
// apart. It works once: the first matching event is swallowed and clears it. If it stayed set, the
// user's next maximise or restore would be lost; if a paint or size event cleared it, our own
// change would look like the user's.
TEST(WindowMessages, OurOwnMaximiseOrRestoreSendsNoSystemCommand) {
  for (const SDL_WindowEventID id : {SDL_WINDOWEVENT_MAXIMIZED, SDL_WINDOWEVENT_RESTORED}) {
    SCOPED_TRACE(int(id));
    TWindowState state;
    state.OwnStateChangePending = true;
    // Events in between do not use up the pending change.
    EXPECT_EQ(Translate(Window(SDL_WINDOWEVENT_EXPOSED), state).size(), 1u);
    EXPECT_EQ(Translate(Window(SDL_WINDOWEVENT_SIZE_CHANGED), state).size(), 1u);
    EXPECT_TRUE(state.OwnStateChangePending);

    // Swallowed, because the program made this change itself.
    EXPECT_TRUE(Translate(Window(id), state).empty());
    EXPECT_FALSE(state.OwnStateChangePending);
    // The next change is the user's again.
    EXPECT_EQ(Translate(Window(id), state).size(), 1u);
  }
}

TEST(OtherEvents, SendNothing) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // A purely horizontal scroll: preciseX is 3 but the vertical amount is 0, so there is no
  // vertical notch to send.
  SDL_Event horizontal = Wheel(0.0f);
  horizontal.wheel.preciseX = 3.0f;
  for (const SDL_Event& event : {text, finger, quit, horizontal}) {
    TWindowState state;
    EXPECT_TRUE(Translate(event, state).empty()) << event.type;
  }
}

// ---- Text input ---------------------------------------------------------------

TEST(TextMessages, EachCharacterOfATextEventIsOneUnicharOfItsCodePoint) {
  // WM_UNICHAR carries a full UTF-32 code point, so a character beyond 0xFFFF is one message and
  // not a surrogate pair. For example the bytes C5 BC give (5 << 6) + 0x3C = 0x17C. Malformed
  // input costs only the bad bytes: after a lone lead byte C5, the 'z' that follows is still
  // delivered.
  struct TCase {
    const char* Name;
    const char* Utf8;
    std::vector<WPARAM> CodePoints;
  };
  const std::vector<TCase> cases = {
      {"ASCII", "ab", {'a', 'b'}},
      {"Polish letters", "żółć", {0x17C, 0xF3, 0x142, 0x107}},
      {"three and four bytes", "€😀", {0x20AC, 0x1F600}},
      {"a stray continuation byte skipped",
       "a\x80"
       "b",
       {'a', 'b'}},
      {"a sequence cut short skipped", "\xC5z", {'z'}},
      {"nothing", "", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SDL_Event e{};
    e.text.type = SDL_TEXTINPUT;
    // SDL's text field is a fixed array inside the event; snprintf keeps to its size and ends the
    // string with a zero.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", c.Utf8);
    TWindowState state;
    std::vector<Sent> expected;
    for (const WPARAM code : c.CodePoints) expected.push_back({WM_UNICHAR, code, 0});
    EXPECT_EQ(Translate(e, state), expected);
  }
}

// SDL's text field has 32 bytes including the final zero, so 31 one-byte characters are the most
// messages one event can ask for; longer sequences give fewer. TMessageBatch::Capacity must not
// fall below 31, or the end of a long input would be lost.
TEST(TextMessages, AFullTextEventFitsOneBatch) {
  SDL_Event e{};
  e.text.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", "0123456789012345678901234567890");
  TWindowState state;
  EXPECT_EQ(Translate(e, state).size(), 31u);
}

}  // namespace
