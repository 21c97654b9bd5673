/// \file
/// Window handles, device contexts, showing windows and the quit request.
/// Everything here runs on the user-interface thread.
#pragma once

#include <cstdint>

#include "Messages.h"

// Opaque handles; their structures live in the SDL backend.
struct HWND__;
struct HDC__;
/// A window (TForm::Handle) and its device context (GetDC): opaque handles
/// whose structures live in the SDL backend.
/// @{
using HWND = HWND__*;
using HDC = HDC__*;
/// @}

/// ShowWindow commands.
/// @{
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_RESTORE = 9;
/// @}

/// The device context of a window: what a GL context is created on and what
/// SwapBuffers presents.
/// \param hWnd the window (TForm::Handle)
/// \return its device context; null for a null window
HDC GetDC(HWND hWnd);
/// Gives back a device context got from GetDC; the window's own context
/// lives as long as the window, so this only counts.
/// \param hWnd the window
/// \param hDC its device context
/// \return 1
int ReleaseDC(HWND hWnd, HDC hDC);

/// Maximise, restore, show or hide a window. The size message that follows a
/// change reaches the window procedure from the message loop.
/// \param hWnd the window
/// \param nCmdShow one of the SW_* commands
/// \return whether the window was visible before
winapi::BOOL ShowWindow(HWND hWnd, int nCmdShow);

/// Whether frames drawn into the window can be seen: not while it is
/// minimised, nor while it is hidden after having been shown. A window that
/// has never been shown counts as visible, so the frames of a form being
/// built, or of one drawn off screen, are drawn.
/// \param hWnd the window
/// \return TRUE when its frames can be seen
winapi::BOOL IsWindowPresentable(HWND hWnd);

/// Sets the picture the window manager shows for the window.
/// \param hWnd the window
/// \param width the picture's width in pixels
/// \param height its height in pixels
/// \param rgba width x height pixels of 4 bytes each (red, green, blue,
///        alpha), row by row from the top; copied
void SetWindowIcon(HWND hWnd, int width, int height, const std::uint8_t* rgba);

/// Whether typed text reaches the window as WM_UNICHAR messages. It is off
/// from the start: a key then comes as its key messages only, with no
/// input method in between. A window turns it on while one of its text
/// fields is being edited and off again when the editing ends; the window
/// system delivers text while any window has it on, to the window with the
/// keyboard. A window's destruction turns its request off.
/// \param hWnd the window
/// \param bOn true while the window wants typed text
void SetTextInput(HWND hWnd, bool bOn);

/// Asks the running message loop to end: TApplication::Run returns once the
/// message being handled is done. As with the form library's application
/// object, the exit code is not kept: the program's exit code is what its
/// entry returns.
/// \param nExitCode ignored
void PostQuitMessage(int nExitCode);
