// Modal message boxes. A box runs a nested message loop on the user-interface
// thread until it is closed: paint, size and timer ticks still reach the
// forms, keyboard and pointer input to them is dropped. Where no box can be
// shown (no display), its text goes to stderr instead.
#pragma once

#include <string>

#include "Messages.h"
#include "WinApi.h"

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr int IDOK = 1;

// A box with one OK button and the application's title.
void ShowMessage(const std::string& Msg);

// A box owned by hWnd (may be null) with the given text, title and flags.
// Returns the button that closed it (IDOK).
int MessageBox(HWND hWnd, const std::string& Text, const std::string& Caption, UINT uType);
