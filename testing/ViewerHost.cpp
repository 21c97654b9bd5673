// The host and the viewer handles: the application on the offscreen driver,
// the test clock behind the platform's clock seam, recorded boxes, and input
// pushed for a viewer's window as the window system sends it (DriveSeam.h),
// pumped through the platform's loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "BoxSeam.h"
#include "DriveSeam.h"
#include "OstrelTesting.h"
#include "TestClock.h"

namespace {

TViewerHost* gHost = nullptr;

// The test clock: it moves only when a test advances it.
std::uint64_t gNow = 0;
std::uint64_t TestNow() { return gNow; }
backend::TClock gPreviousClock = nullptr;

std::vector<TRecordedBox>& RecordedBoxes() {
  static std::vector<TRecordedBox> boxes;
  return boxes;
}
TMessageBoxHandler gPreviousBoxHandler;

bool Requested(const char* variable) {
  const char* value = std::getenv(variable);
  return value && std::strcmp(value, "1") == 0;
}

// How many rounds of the loop a call waits at most for SDL's queue to
// empty; a real display may keep sending events of its own.
constexpr int kSettleRounds = 64;

// Runs the loop until the events pushed (and those SDL made of them) are
// handled.
void Settle() {
  for (int round = 0; round < kSettleRounds; ++round) {
    Application->ProcessMessages();
    if (!backend::EventsPending()) return;
  }
}

std::string Quoted(const std::string& name) { return "the viewer \"" + name + "\""; }

backend::TPointerButton PointerButton(TMouseButton button) {
  switch (button) {
    case TMouseButton::Middle: return backend::TPointerButton::Middle;
    case TMouseButton::Right: return backend::TPointerButton::Right;
    case TMouseButton::Left: break;
  }
  return backend::TPointerButton::Left;
}

const char* ButtonName(TMouseButton button) {
  switch (button) {
    case TMouseButton::Middle: return "middle";
    case TMouseButton::Right: return "right";
    case TMouseButton::Left: break;
  }
  return "left";
}

}  // namespace

// ---- The host -------------------------------------------------------------

TViewerHost::TViewerHost() {
  if (gHost) {
    FStatus = TTestResult::Fail("another TViewerHost is alive: one host at a time (the test clock is the process's)");
    return;
  }
  if (!Application->Initialized()) {
    if (Requested("OSTREL_TEST_DISPLAY")) {
      // The real display, whatever the test command asked for.
      const char* driver = std::getenv("SDL_VIDEODRIVER");
      if (driver && std::strcmp(driver, "offscreen") == 0) unsetenv("SDL_VIDEODRIVER");
    } else {
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    // The software rasteriser the baselines are made with, also when the
    // test runs outside ostrel_add_viewer_test.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    try {
      Application->Initialize();
    } catch (const std::exception& E) {
      FStatus = TTestResult::Fail(std::string("the application could not start: ") + E.what());
      return;
    }
  }
  if (Requested("OSTREL_TEST_DISPLAY")) {
    static bool said = false;  // once a process
    if (!said) {
      const std::string driver = backend::VideoDriverName();
      std::fprintf(stderr, "ostrel-testing: OSTREL_TEST_DISPLAY=1: viewers on the %s display, boxes shown\n",
                   driver.empty() ? "(no)" : driver.c_str());
      said = true;
    }
  }
  gHost = this;
  FOwner = std::make_unique<TComponent>(nullptr);
  // From the real time on, so that timers armed before keep sensible
  // deadlines.
  gNow = backend::Now();
  gPreviousClock = backend::SetClock(&TestNow);
  FOwnsClock = true;
  if (Offscreen()) {
    RecordedBoxes().clear();
    gPreviousBoxHandler = SetMessageBoxHandler([](const TMessageBoxRequest& request) {
      RecordedBoxes().push_back({request.Caption, request.Text, request.Type});
      return IDOK;
    });
    FRecordsBoxes = true;
  }
}

TViewerHost::~TViewerHost() {
  if (gHost != this) return;
  FOwner.reset();  // the viewers, and what they own
  if (FRecordsBoxes) SetMessageBoxHandler(std::move(gPreviousBoxHandler));
  if (FOwnsClock) backend::SetClock(gPreviousClock);
  gHost = nullptr;
}

bool TViewerHost::Offscreen() const { return Application->Initialized() && backend::HeadlessDriver(); }

std::uint64_t TViewerHost::Now() const { return gNow; }

void TViewerHost::ProcessMessages() {
  if (FStatus) Settle();
}

TTestResult TViewerHost::Advance(unsigned Milliseconds) {
  if (!FStatus) return FStatus;
  const std::uint64_t end = gNow + Milliseconds;
  // Each round fires what is due and moves the deadlines on, so a deadline
  // due at once again after a round means a timer that never moves on.
  int dueAgain = 0;
  for (;;) {
    const int next = backend::NextTimerTimeout();
    if (next < 0 || gNow + static_cast<std::uint64_t>(next) > end) break;
    dueAgain = next == 0 ? dueAgain + 1 : 0;
    if (dueAgain > 1000) return TTestResult::Fail("Advance: a timer stays due however often it fires");
    gNow += static_cast<std::uint64_t>(next);
    Settle();
  }
  gNow = end;
  Settle();
  return TTestResult::Pass();
}

const std::vector<TRecordedBox>& TViewerHost::Boxes() const { return RecordedBoxes(); }
void TViewerHost::ClearBoxes() { RecordedBoxes().clear(); }

TTestViewer TViewerHost::NotCreated(std::string Why) {
  auto state = std::make_shared<ostrel_testing_detail::TViewerState>();
  state->NotCreated = std::move(Why);
  return TTestViewer(std::move(state), this);
}

TTestViewer TViewerHost::Adopt(std::shared_ptr<ostrel_testing_detail::TViewerState> State, TOstrel* Form, int Width,
                               int Height) {
  State->Form = Form;
  // The designer's caption: a viewer's own caption may change as it runs.
  State->Name = Form->Resource().Caption.empty() ? Form->Caption() : Form->Resource().Caption;
  Form->Show();
  Settle();
  if (State->Form && (Form->ClientWidth() != Width || Form->ClientHeight() != Height)) {
    // Width and Height are clamped to 1 by SetClientSize; anything else is
    // the window system's doing.
    std::fprintf(stderr, "ostrel-testing: %s is %d x %d, not %d x %d as asked\n", Quoted(State->Name).c_str(),
                 Form->ClientWidth(), Form->ClientHeight(), Width, Height);
  }
  State->Action.clear();
  return TTestViewer(std::move(State), this);
}

// ---- The viewer handle ----------------------------------------------------

TTestResult TTestViewer::Check() const {
  if (!FState) return TTestResult::Fail("no viewer: this handle was not made by TViewerHost::Create");
  if (!FState->NotCreated.empty()) return TTestResult::Fail("no viewer was created: " + FState->NotCreated);
  if (FState->Destroyed) {
    const std::string when = FState->DestroyedBy.empty() ? "after its last call" : "during " + FState->DestroyedBy;
    return TTestResult::Fail(Quoted(FState->Name) + " was destroyed " + when +
                             " (released, closed by a key or its close button, or its host ended)"
                             " and takes no more calls");
  }
  return TTestResult::Pass();
}

TTestResult TTestViewer::Begin(const std::string& Action) {
  TTestResult status = Check();
  if (!status) return TTestResult::Fail(Action + ": " + status.Message);
  FState->Action = Action;
  return status;
}

TTestResult TTestViewer::End() {
  // A viewer that goes under its own input (Escape, Release) has done what
  // it was asked; the next call says it is gone.
  if (FState->Form) FState->Action.clear();
  return TTestResult::Pass();
}

TTestResult TTestViewer::Pushed(const std::string& Refused) const {
  if (Refused.empty()) return TTestResult::Pass();
  return TTestResult::Fail(FState->Action + ": " + Refused);
}

TTestResult TTestViewer::Button(int X, int Y, TMouseButton Which, bool Down) {
  const backend::TPointerButton button = PointerButton(Which);
  if (Down)
    FState->Buttons |= backend::PointerButtonBit(button);
  else
    FState->Buttons &= ~backend::PointerButtonBit(button);
  FState->X = X;
  FState->Y = Y;
  TTestResult pushed = Pushed(backend::PushButton(FState->Form->Handle(), button, Down, X, Y));
  if (pushed) Settle();
  return pushed;
}

TTestResult TTestViewer::ButtonDown(int X, int Y, TMouseButton Which) {
  if (TTestResult r = Begin(std::string("ButtonDown(") + ButtonName(Which) + ")"); !r) return r;
  if (TTestResult r = Button(X, Y, Which, true); !r) return r;
  return End();
}

TTestResult TTestViewer::ButtonUp(int X, int Y, TMouseButton Which) {
  if (TTestResult r = Begin(std::string("ButtonUp(") + ButtonName(Which) + ")"); !r) return r;
  if (TTestResult r = Button(X, Y, Which, false); !r) return r;
  return End();
}

TTestResult TTestViewer::MoveTo(int X, int Y) {
  if (TTestResult r = Begin("MoveTo"); !r) return r;
  const std::string refused = backend::PushMotion(FState->Form->Handle(), FState->Buttons, X, Y, FState->X, FState->Y);
  FState->X = X;
  FState->Y = Y;
  if (TTestResult r = Pushed(refused); !r) return r;
  Settle();
  return End();
}

TTestResult TTestViewer::Click(int X, int Y, TMouseButton Which) {
  if (TTestResult r = ButtonDown(X, Y, Which); !r) return r;
  return ButtonUp(X, Y, Which);
}

TTestResult TTestViewer::Drag(int X0, int Y0, int X1, int Y1, int Steps, TMouseButton Which) {
  if (Steps < 1) return TTestResult::Fail("Drag: Steps must be at least 1, not " + std::to_string(Steps));
  if (TTestResult r = MoveTo(X0, Y0); !r) return r;
  if (TTestResult r = ButtonDown(X0, Y0, Which); !r) return r;
  for (int i = 1; i <= Steps; ++i) {
    // Each move its own round of the loop, so none collapses into the next.
    const int x = X0 + static_cast<int>(static_cast<long long>(X1 - X0) * i / Steps);
    const int y = Y0 + static_cast<int>(static_cast<long long>(Y1 - Y0) * i / Steps);
    if (TTestResult r = MoveTo(x, y); !r) return r;
  }
  return ButtonUp(X1, Y1, Which);
}

TTestResult TTestViewer::Wheel(int X, int Y, int Notches) {
  if (TTestResult r = Begin("Wheel"); !r) return r;
  if (TTestResult r = Pushed(backend::PushWheel(FState->Form->Handle(), X, Y, Notches)); !r) return r;
  FState->X = X;
  FState->Y = Y;
  Settle();
  return End();
}

TTestResult TTestViewer::Key(WORD VirtualKey, TShiftState Shift) {
  const std::string action = "Key(" + std::to_string(VirtualKey) + ")";
  if (TTestResult r = Begin(action); !r) return r;
  if (!backend::HasKeyFor(VirtualKey))
    return TTestResult::Fail(action + ": no key of a US keyboard gives virtual-key code " + std::to_string(VirtualKey));
  if (TTestResult r = Pushed(backend::PressKey(FState->Form->Handle(), VirtualKey, Shift, Settle)); !r) return r;
  return End();
}

TTestResult TTestViewer::TypeText(const std::string& Utf8) {
  if (TTestResult r = Begin("TypeText"); !r) return r;
  if (TTestResult r = Pushed(backend::PushText(FState->Form->Handle(), Utf8)); !r) return r;
  Settle();
  return End();
}

TTestResult TTestViewer::Resize(int Width, int Height) {
  const std::string action = "Resize(" + std::to_string(Width) + ", " + std::to_string(Height) + ")";
  if (TTestResult r = Begin(action); !r) return r;
  if (Width < 1 || Height < 1) return TTestResult::Fail(action + ": a client area has at least one pixel each way");
  FState->Form->SetClientSize(Width, Height);
  for (int round = 0; round < kSettleRounds && FState->Form; ++round) {
    Settle();
    if (!FState->Form || (FState->Form->ClientWidth() == Width && FState->Form->ClientHeight() == Height)) break;
  }
  if (FState->Form && (FState->Form->ClientWidth() != Width || FState->Form->ClientHeight() != Height))
    return TTestResult::Fail(action + ": " + Quoted(FState->Name) + " stayed " +
                             std::to_string(FState->Form->ClientWidth()) + " x " +
                             std::to_string(FState->Form->ClientHeight()));
  return End();
}

TTestResult TTestViewer::Close() {
  if (TTestResult r = Begin("Close"); !r) return r;
  if (TTestResult r = Pushed(backend::PushClose(FState->Form->Handle())); !r) return r;
  Settle();
  return End();
}

TTestResult TTestViewer::Advance(unsigned Milliseconds) {
  if (TTestResult r = Begin("Advance(" + std::to_string(Milliseconds) + ")"); !r) return r;
  if (TTestResult r = FHost->Advance(Milliseconds); !r) return r;
  return End();
}

TFrameResult TTestViewer::Capture() {
  TFrameResult frame;
  if (TTestResult r = Begin("Capture"); !r) {
    frame.Result = r;
    return frame;
  }
  frame.Image = FState->Form->CaptureFrame();
  if (frame.Image.Empty())
    frame.Result = TTestResult::Fail("Capture: " + Quoted(FState->Name) +
                                     " drew no frame (it has no rendering context, or it is minimised)");
  End();
  return frame;
}

TPickHit TTestViewer::Pick(int X, int Y) {
  if (!Begin("Pick")) return {};
  TPickHit hit = FState->Form->PickAt(X, Y);
  End();
  return hit;
}

TTestResult TTestViewer::MatchesBaseline(const std::string& Name, const TCompareOptions& Options) {
  TFrameResult frame = Capture();
  if (!frame) return frame.Result;
  return CompareWithBaseline(frame.Image, Name, Options);
}
