// Modal message boxes: the platform's own box window (BoxWindow.cpp)
// with its nested loop (RunModalLoop, MessageLoop.cpp) on the user-interface
// thread, or the text on stderr where no box can be seen (no display, the
// box cannot be made, or the application is ending).
#include <cstdio>

#include "Backend.h"
#include "BoxSeam.h"
#include "BoxWindow.h"
#include "LostDisplay.h"

namespace {

// Never destroyed, so that a box asked for at any time finds it.
TMessageBoxHandler& Handler() {
  static auto* handler = new TMessageBoxHandler;
  return *handler;
}

void WriteToStderr(const TMessageBoxRequest& r) {
  std::fprintf(stderr, "%s: %s\n", r.Caption.c_str(), r.Text.c_str());
  std::fflush(stderr);
}

// Not while the application ends: its forms are going, and nobody could
// answer the box.
bool CanShowBoxes() {
  return Application->Initialized() && !Application->Finalizing() && SDL_GetCurrentVideoDriver() &&
         !backend::HeadlessDriver() && !backend::DisplayLost();
}

int ShowBox(const TMessageBoxRequest& r) {
  if (!CanShowBoxes()) {
    WriteToStderr(r);
    return IDOK;
  }
  try {
    return backend::ShowBoxWindow(r);
  } catch (const backend::EBoxUnavailable& e) {
    std::fprintf(stderr, "%s\n", e.what());
    WriteToStderr(r);
    return IDOK;
  }
}

}  // namespace

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler) {
  TMessageBoxHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

int MessageBox(HWND hWnd, const std::string& Text, const std::string& Caption, UINT uType) {
  const TMessageBoxRequest request{hWnd, Text, Caption, uType};
  if (Handler()) return Handler()(request);
  return ShowBox(request);
}

void ShowMessage(const std::string& Msg) { MessageBox(nullptr, Msg, Application->Title, MB_OK); }
