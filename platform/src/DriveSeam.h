// How a caller outside the SDL backend drives a form's window, in the
// platform's own types: the testing kit pushes input as the window system
// would send it (SDL events for the window, taken by the loop like any
// other) and asks which video driver runs. Internal: the kit is built with
// the project; viewers never see it.
#pragma once

#include <functional>
#include <string>

#include "Classes.h"
#include "WinApi.h"

namespace backend {

// Whether SDL runs on a driver with no display (offscreen, dummy): one that
// tests ask for, on which no window or box is seen.
bool HeadlessDriver();
// The name of the video driver SDL runs on; empty before it starts.
std::string VideoDriverName();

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
// Text typed into the window, as the input method sends it: UTF-8, in
// events of at most 31 bytes, each cut between characters.
std::string PushText(HWND window, const std::string& utf8);
// The window's close button.
std::string PushClose(HWND window);

// Whether a key of a US keyboard gives the virtual-key code.
bool HasKeyFor(WORD virtualKey);
// The key pressed and let go, the modifiers of shift (Shift, Ctrl, Alt)
// pressed before it and let go after it, in reverse. The modifiers count as
// held for pointer messages while handle runs (it pumps the loop); then the
// modifier state is as before.
std::string PressKey(HWND window, WORD virtualKey, TShiftState shift, const std::function<void()>& handle);

}  // namespace backend
