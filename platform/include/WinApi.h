// Window handles, device contexts, showing windows and the quit request.
#pragma once

#include <cstdint>

#include "Messages.h"

// Opaque handles; their structures live in the SDL backend.
struct HWND__;
struct HDC__;
using HWND = HWND__*;
using HDC = HDC__*;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_RESTORE = 9;

// The device context of a window: what a GL context is created on and what
// SwapBuffers presents. Null for a null window.
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);

// Maximise, restore, show or hide a window. The size message that follows a
// change reaches the window procedure from the message loop. Returns whether
// the window was visible before.
winapi::BOOL ShowWindow(HWND hWnd, int nCmdShow);

// Whether frames drawn into the window can be seen: not while it is
// minimised, nor while it is hidden after having been shown. A window that
// has never been shown counts as visible, so the frames of a form being
// built, or of one drawn off screen, are drawn.
winapi::BOOL IsWindowPresentable(HWND hWnd);

// The picture the window manager shows for the window: width x height
// pixels of 4 bytes each (red, green, blue, alpha), row by row.
void SetWindowIcon(HWND hWnd, int width, int height, const std::uint8_t* rgba);

// Asks the running message loop to end: TApplication::Run returns once the
// message being handled is done. As with the form library's application
// object, nExitCode is not kept: the program's exit code is what its entry
// returns.
void PostQuitMessage(int nExitCode);
