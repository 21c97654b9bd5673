// How a caller outside the SDL backend drives a form's window, in the
// platform's own types: the testing kit pushes input as the window system
// would send it (SDL events for the window, taken by the loop like any
// other) and asks which video driver runs. Internal: the kit is built with
// the project; viewers never see it.
#pragma once

#include <functional>
#include <string>

#include "Classes.h"
#include "Forms.h"
#include "WinApi.h"

namespace backend {

// Whether SDL runs on a driver with no display (offscreen, dummy): one that
// tests ask for, on which no window or box is seen.
bool HeadlessDriver();
// The name of the video driver SDL runs on; empty before it starts.
std::string VideoDriverName();

// The size in pixels of the drawable the current GL context draws to, as
// the driver has it: the EGL surface on the offscreen driver, the window's
// drawable as SDL reports it elsewhere. False when no context is current.
bool CurrentDrawableSize(int& width, int& height);

// Whether the window is shown: not hidden (by ShowWindow(SW_HIDE), or the
// Close of a form that is not the main one); a minimised window is shown.
bool WindowShown(HWND window);

// The application's main form set by hand, for a loop that stands in for
// Run: the form's Close then terminates the application. Only while the
// application has none (CreateForm sets it otherwise): false then.
bool ClaimMainForm(TForm* form);
// How many quit requests have been posted so far: what ends Run besides
// Terminate.
unsigned QuitsPosted();
// Forgets a Terminate, as Finalize does, for a loop that stands in for Run
// and starts again.
void ForgetTerminate();

// Whether SDL's queue still holds events, after taking what the window
// system has sent.
bool EventsPending();

enum class TPointerButton { Left, Middle, Right };
// The bit of a button in a set of buttons held.
constexpr unsigned PointerButtonBit(TPointerButton button) { return 1u << static_cast<unsigned>(button); }

// Input for the window's form; positions in client pixels (turned into the
// window units SDL's events carry). Each returns an empty text, or why SDL
// refused the event.
std::string PushButton(HWND window, TPointerButton button, bool down, int x, int y);
// A move from (fromX, fromY) to (x, y) with the buttons of held
// (PointerButtonBit) down.
std::string PushMotion(HWND window, unsigned held, int x, int y, int fromX, int fromY);
// One wheel event a notch: positive away from the user.
std::string PushWheel(HWND window, int x, int y, int notches);
// Whether the window system sends typed text now (SetTextInput: a window
// has asked for it).
bool TextInputOn();
// Text typed into the window, as the input method sends it: UTF-8, in
// events of at most 31 bytes, each cut between characters. While text
// input is off nothing is sent, as a display sends none.
std::string PushText(HWND window, const std::string& utf8);
// The window's close button.
std::string PushClose(HWND window);

// The modifier keys of shift (Shift, Ctrl, Alt) going down, or coming up
// in reverse, as key events for the window; held are the modifiers already
// down before them.
std::string PushModifiers(HWND window, TShiftState shift, TShiftState held, bool down);
// Runs handle (it pumps the loop) with the modifiers of shift counted as
// held for pointer messages; then the modifier state is as before.
void WithModifiers(TShiftState shift, const std::function<void()>& handle);

// Whether a key of a US keyboard gives the virtual-key code.
bool HasKeyFor(WORD virtualKey);
// The key pressed and let go, the modifiers of shift (Shift, Ctrl, Alt)
// pressed before it and let go after it, in reverse. The modifiers count as
// held for pointer messages while handle runs (it pumps the loop); then the
// modifier state is as before.
std::string PressKey(HWND window, WORD virtualKey, TShiftState shift, const std::function<void()>& handle);

}  // namespace backend
