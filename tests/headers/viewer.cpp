// A viewer as its author writes it, after the includes the test puts
// before it: the platform's names unqualified in the form's code, as
// always; in free code, where a window-system header may declare the same
// name, BOOL and Screen qualified.

class TCheckViewer : public TOstrel {
 public:
  explicit TCheckViewer(TComponent* AOwner) : TOstrel(AOwner, {0, 0, 320, 240, "widok"}) {
    OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) {
      if (Key == VK_ESCAPE && Shift.Empty()) Close();
    };
  }

  void DrawScene() override {
    const float segment[] = {-1, 0, 0, 1, 0, 0};
    DrawBezierCurve(2, segment, false);
  }

  void WndProc(TMessage& Message) override {
    TOstrel::WndProc(Message);
    if (Message.Msg == WM_MOUSEMOVE && GET_X_LPARAM(Message.LParam) > Screen->Width()) Message.Result = 0;
  }

  BOOL Maximise() { return ShowWindow(Handle(), SW_SHOWMAXIMIZED) == TRUE ? TRUE : FALSE; }
};

inline winapi::BOOL WiderThanTheScreen(int width) { return width > forms::Screen->Width() ? TRUE : FALSE; }

inline int RunCheckViewer() {
  Application->Initialize();
  TCheckViewer* viewer = nullptr;
  Application->CreateForm(viewer);
  if (viewer->Maximise() == FALSE) ShowMessage(FloatToStr(1.5));
  Application->Run();
  return WiderThanTheScreen(viewer->ClientWidth());
}
