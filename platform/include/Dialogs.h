// Modal message boxes. A box runs a nested message loop on the user-interface
// thread until it is closed: paint, size and timer ticks still reach the
// forms, keyboard and pointer input to them is dropped. Where no box can be
// shown (no display), its text goes to stderr instead.
#pragma once

#include <functional>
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

// What a box was asked to show.
struct TMessageBoxRequest {
  HWND Owner = nullptr;
  std::string Text;
  std::string Caption;
  UINT Type = 0;
};

// The seam tests use: a handler that replaces showing the box. An empty
// handler restores the real one. Returns the previous handler.
using TMessageBoxHandler = std::function<int(const TMessageBoxRequest&)>;
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);

// The nested loop of a modal box: dispatches window events and timer ticks
// until Done() answers true, dropping keyboard and pointer input to the
// forms. Also for handlers that stand in for a box and want its loop.
void RunModalLoop(const std::function<bool()>& Done);
