// Modal message boxes. SDL shows the box (on X11 it draws it in a child
// process) from a helper thread, while the user-interface thread runs the
// nested loop that keeps the forms painting and the timers ticking.
#include <atomic>
#include <cstdio>
#include <thread>

#include "Backend.h"
#include "Dialogs.h"

namespace {

TMessageBoxHandler& Handler() {
  static TMessageBoxHandler handler;
  return handler;
}

void WriteToStderr(const TMessageBoxRequest& r) {
  std::fprintf(stderr, "%s: %s\n", r.Caption.c_str(), r.Text.c_str());
  std::fflush(stderr);
}

bool CanShowBoxes() {
  return Application->Initialized() && SDL_GetCurrentVideoDriver() && !backend::HeadlessDriver();
}

Uint32 BoxFlags(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

int ShowNativeBox(const TMessageBoxRequest& r) {
  if (!CanShowBoxes()) {
    WriteToStderr(r);
    return IDOK;
  }
  const SDL_MessageBoxButtonData button{
      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
  const SDL_MessageBoxData data{BoxFlags(r.Type), r.Owner ? r.Owner->Window : nullptr, r.Caption.c_str(),
                                r.Text.c_str(), 1, &button, nullptr};
  std::atomic<bool> done{false};
  int status = -1;
  std::thread box([&] {
    int pressed = 0;
    status = SDL_ShowMessageBox(&data, &pressed);
    done = true;
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
  });
  RunModalLoop([&] { return done.load(); });
  box.join();
  if (status != 0) WriteToStderr(r);
  return IDOK;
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
  return ShowNativeBox(request);
}

void ShowMessage(const std::string& Msg) { MessageBox(nullptr, Msg, Application->Title, MB_OK); }

void RunModalLoop(const std::function<bool()>& Done) {
  const backend::TModalScope modal;
  // A quit request ends the box with the application.
  const auto ended = [&] { return Application->Terminated() || Done(); };
  while (!ended()) backend::PumpOnce(true, ended);
}
