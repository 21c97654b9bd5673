/// \file
/// Modal message boxes. A box runs a nested message loop on the user-interface
/// thread until it is closed: paint, size and timer ticks still reach the
/// forms, keyboard and pointer input to them is dropped. Where no box can be
/// shown (no display), its text goes to stderr instead.
#pragma once

#include <string>

#include "Messages.h"
#include "WinApi.h"

/// MessageBox's flags: the buttons (OK only) or-ed with an icon.
/// @{
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
/// @}
/// What MessageBox returns when OK (or Enter, Escape, the close button)
/// closed the box.
inline constexpr int IDOK = 1;

/// Shows a box with one OK button and the application's title, and returns
/// when it is closed.
/// \param Msg the text (UTF-8; a newline starts a line)
void ShowMessage(const std::string& Msg);

/// Shows a box and returns when it is closed.
/// \param hWnd the window that owns the box; may be null
/// \param Text the text (UTF-8; a newline starts a line)
/// \param Caption the box's title
/// \param uType MB_* flags
/// \return the button that closed it (IDOK)
int MessageBox(HWND hWnd, const std::string& Text, const std::string& Caption, UINT uType);
