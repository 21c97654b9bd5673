#include <algorithm>

#include "Backend.h"
#include "KeyMap.h"

TForm::TForm(TComponent* AOwner, TFormResource Resource) : TComponent(AOwner), FResource(std::move(Resource)) {}

TForm::~TForm() {
  backend::ForgetReleasedForm(this);
  TApplicationBookkeeping::FormDestroyed(this);
  if (FHandle) backend::DestroyFormWindow(FHandle);
  FHandle = nullptr;
}

void TForm::Create() {
  FCaption = FResource.Caption;
  KeyPreview = FResource.KeyPreview;
  if (!FClientSizeSet) {
    FClientWidth = FResource.Width;
    FClientHeight = FResource.Height;
  }
  ReadState();
}

HWND TForm::Handle() {
  if (!FHandle) {
    const int width = FClientSizeSet ? FClientWidth : FResource.Width;
    const int height = FClientSizeSet ? FClientHeight : FResource.Height;
    FHandle = backend::CreateFormWindow(this, FResource, width, height);
    FHandle->ClientSizeSet = FClientSizeSet;
    // Created in window units; where those are not pixels, sized again.
    if (FClientSizeSet) backend::SetDrawableSize(FHandle, width, height);
    SDL_SetWindowTitle(FHandle->Window, FCaption.c_str());
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(FHandle->Window, &w, &h);
    // As Win32 does while creating a window: the first size message.
    Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(w, h));
  }
  return FHandle;
}

void TForm::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (FHandle) SDL_SetWindowTitle(FHandle->Window, FCaption.c_str());
}

void TForm::SetClientSize(int Width, int Height) {
  Width = std::max(1, Width);
  Height = std::max(1, Height);
  if (FHandle) {
    FHandle->ClientSizeSet = true;
    backend::SetDrawableSize(FHandle, Width, Height);
  } else {
    FClientSizeSet = true;
    FClientWidth = Width;
    FClientHeight = Height;
  }
}

void TForm::Show() {
  HWND window = Handle();
  SDL_ShowWindow(window->Window);
  // The resource gives the outer frame; where the window manager has framed
  // the window already the client area is fitted now, otherwise as soon as
  // the frame is reported (see DispatchEvent).
  backend::PlaceFrame(window);
}

void TForm::Close() {
  if (Application->MainForm() == this) {
    Application->Terminate();
  } else if (FHandle) {
    SDL_HideWindow(FHandle->Window);
  }
}

void TForm::Release() { backend::ReleaseForm(this); }

LRESULT TForm::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage message{Msg, WParam, LParam, 0};
  const backend::THandlerScope handler;
  WndProc(message);
  return message.Result;
}

void TForm::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE:
      FClientWidth = LOWORD(static_cast<std::uintptr_t>(Message.LParam));
      FClientHeight = HIWORD(static_cast<std::uintptr_t>(Message.LParam));
      break;
    case WM_CLOSE: Close(); break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (KeyPreview && OnKeyDown) {
        WORD key = LOWORD(Message.WParam);
        // The handler may replace or clear OnKeyDown: call a copy, which
        // lives until it returns.
        const TKeyEvent handler = OnKeyDown;
        handler(this, key, KeyDataToShiftState(Message.LParam));
        // A handler that clears the key keeps it from the rest of the
        // window procedure.
        Message.WParam = key;
      }
      break;
    default: break;
  }
}
