// The host and the viewer handles: the application on the offscreen driver,
// the test clock behind the platform's clock seam, recorded boxes, the
// viewers' own home folder, input pushed for a viewer's window as the window
// system sends it (DriveSeam.h), pumped through the platform's loop, and the
// end of the program's loop where the program's would end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

#include "BoxSeam.h"
#include "DriveSeam.h"
#include "OstrelTesting.h"
#include "TestClock.h"

// What the loop's rounds tell the host.
struct TViewerHostLoop {
  static void AfterRound() {
    if (Host) Host->EndWhereTheLoopEnds();
  }
  static void OwnerGone() {
    if (Host) Host->OwnerGone();
  }
  static TViewerHost* Host;
};
TViewerHost* TViewerHostLoop::Host = nullptr;

namespace {

namespace fs = std::filesystem;

TViewerHost*& gHost = TViewerHostLoop::Host;

// The call running now, for the message of a viewer it ended.
std::string gAction;

// The viewers' owner, owned by the application: its end (Finalize,
// DestroyForms) destroys the viewers as it destroys every form, and tells
// the host first.
class THostOwner : public TComponent {
 public:
  THostOwner() : TComponent(Application) {}
  ~THostOwner() override {
    if (!Released) TViewerHostLoop::OwnerGone();
  }
  THostOwner(const THostOwner&) = delete;
  THostOwner& operator=(const THostOwner&) = delete;
  void DestroyViewers() { DestroyComponents(); }
  bool Released = false;  // destroyed by the host itself
};

// The test clock: it moves only when a test advances it.
std::uint64_t gNow = 0;
std::uint64_t TestNow() { return gNow; }
backend::TClock gPreviousClock = nullptr;
// The framework's language before the host, which a hosted viewer may change.
std::string gLanguageBefore = "pl";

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
// handled; then ends the program's loop where the program's would have
// ended.
void Settle() {
  for (int round = 0; round < kSettleRounds; ++round) {
    Application->ProcessMessages();
    if (!backend::EventsPending()) break;
  }
  TViewerHostLoop::AfterRound();
}

// Why a frame read from the viewer would not be its whole client area
// (its drawable is smaller: the rest would be undefined); empty when it
// would be, or there is no context to tell.
std::string DrawableMismatch(TOstrel& form) {
  int width = 0, height = 0;
  if (!form.HasRenderingContext() || !backend::CurrentDrawableSize(width, height)) return {};
  if (width >= form.ClientWidth() && height >= form.ClientHeight()) return {};
  return "its drawable is " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, smaller than its client area " + std::to_string(form.ClientWidth()) + " x " +
         std::to_string(form.ClientHeight()) + ": a frame would not cover the client area";
}

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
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
  gHost = this;
  gLanguageBefore = OstrelLanguage();
  // Before the application starts, so that what it writes at start (the GL
  // driver's caches) goes there too.
  if (!MakeHome()) return;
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
  FOwner = new THostOwner;
  // A loop the host stands in for starts afresh, as a program's does.
  if (Application->Terminated()) backend::ForgetTerminate();
  FQuits = backend::QuitsPosted();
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
  if (FOwner) {
    Forget("when its host ended");
    auto* owner = static_cast<THostOwner*>(FOwner);
    owner->Released = true;
    delete owner;  // the viewers, and what they own
    FOwner = nullptr;
  }
  if (FRecordsBoxes) SetMessageBoxHandler(std::move(gPreviousBoxHandler));
  if (FOwnsClock) backend::SetClock(gPreviousClock);
  SetOstrelLanguage(gLanguageBefore);  // a viewer's ProgramLanguage was for this host
  for (auto& [name, value] : FEnvironment) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  gHost = nullptr;
}

bool TViewerHost::MakeHome() {
  const std::optional<std::string> outputDir = Variable("OSTREL_TEST_OUTPUT_DIR");
  std::error_code error;
  const fs::path output =
      fs::absolute(outputDir && !outputDir->empty() ? fs::path(*outputDir) : fs::path("ostrel-test-output"), error);
  const fs::path home = output / "home";
  const fs::path pictures = home / "Pictures";
  if (!error) fs::create_directories(pictures, error);
  if (!error) fs::create_directories(home / ".config", error);
  if (!error) {
    // Written whole and renamed: tests of other processes may share it.
    const fs::path dirs = home / ".config" / "user-dirs.dirs";
    const fs::path temporary = dirs.string() + "." + std::to_string(getpid());
    std::ofstream out(temporary, std::ios::trunc);
    out << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
    out.close();
    if (!out) error = std::make_error_code(std::errc::io_error);
    if (!error) fs::rename(temporary, dirs, error);
    std::error_code ignored;
    if (error) fs::remove(temporary, ignored);
  }
  if (error) {
    FStatus = TTestResult::Fail("cannot make the viewers' home folder " + home.string() + ": " + error.message());
    gHost = nullptr;
    return false;
  }
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XAUTHORITY"}) FEnvironment.emplace_back(name, Variable(name));
  // A display's authority is found through the user's home unless named.
  const std::optional<std::string> userHome = Variable("HOME");
  if (!Variable("XAUTHORITY") && userHome && !userHome->empty())
    setenv("XAUTHORITY", (*userHome + "/.Xauthority").c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  FPictures = pictures.string();
  return true;
}

void TViewerHost::Forget(const std::string& Why) {
  for (const auto& weak : FViewers)
    if (const auto state = weak.lock(); state && state->Form && state->Gone.empty()) state->Gone = Why;
  FViewers.clear();
}

void TViewerHost::EndWhereTheLoopEnds() {
  if (!FStatus || !FOwner) return;
  const bool terminated = Application->Terminated();
  if (!terminated && backend::QuitsPosted() == FQuits) return;
  std::string main;
  for (const auto& weak : FViewers)
    if (const auto state = weak.lock(); state && state->Main) main = "\"" + state->Name + "\"";
  const std::string during = gAction.empty() ? "" : " during " + gAction;
  const std::string cause = terminated ? "the application was terminated" + during + " (by closing the main viewer " +
                                             main + ", or by Terminate)"
                                       : "a quit request was posted" + during + " (by destroying the main viewer " +
                                             main + ", or by PostQuitMessage)";
  Forget(cause + ", which ends the program's loop and with it every viewer");
  // As the program's end does once its loop is over.
  static_cast<THostOwner*>(FOwner)->DestroyViewers();
  backend::ForgetTerminate();
  FQuits = backend::QuitsPosted();
}

void TViewerHost::OwnerGone() {
  Forget("by the application's end (Application->Finalize or DestroyForms) while its host was alive");
  FOwner = nullptr;
  FStatus = TTestResult::Fail(
      "the application ended (Application->Finalize or DestroyForms) while this TViewerHost was alive: its "
      "viewers are destroyed, and it takes no more calls");
}

bool TViewerHost::Offscreen() const { return Application->Initialized() && backend::HeadlessDriver(); }

std::uint64_t TViewerHost::Now() const { return gNow; }

void TViewerHost::ProcessMessages() {
  if (!FStatus) return;
  gAction = "ProcessMessages";
  Settle();
}

TTestResult TViewerHost::Advance(unsigned Milliseconds) {
  if (!FStatus) return FStatus;
  gAction = "Advance(" + std::to_string(Milliseconds) + ")";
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
  State->Main = backend::ClaimMainForm(Form);
  FViewers.push_back(State);
  gAction = "Create";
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
    const std::string why = FState->Gone.empty() ? " (released, or deleted)" : ", " + FState->Gone + ",";
    return TTestResult::Fail(Quoted(FState->Name) + " was destroyed " + when + why + " and takes no more calls");
  }
  return TTestResult::Pass();
}

bool TTestViewer::Visible() const { return Alive() && backend::WindowShown(FState->Form->Handle()); }

TTestResult TTestViewer::Begin(const std::string& Action) {
  TTestResult status = Check();
  if (!status) return TTestResult::Fail(Action + ": " + status.Message);
  FState->Action = Action;
  gAction = Quoted(FState->Name) + "'s " + Action;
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

namespace {

constexpr TShiftStateItem kModifierItems[] = {TShiftStateItem::ssShift, TShiftStateItem::ssCtrl,
                                              TShiftStateItem::ssAlt};

// The loop run with the modifiers held counted in pointer messages.
void SettleHolding(const ostrel_testing_detail::TViewerState& state) {
  if (state.Held.Empty())
    Settle();
  else
    backend::WithModifiers(state.Held, Settle);
}

}  // namespace

TTestResult TTestViewer::Hold(TShiftState Shift, TShiftState& Pressed) {
  Pressed = {};
  for (const TShiftStateItem item : kModifierItems)
    if (Shift.Contains(item) && !FState->Held.Contains(item)) Pressed << item;
  if (Pressed.Empty()) return TTestResult::Pass();
  if (TTestResult r = Pushed(backend::PushModifiers(FState->Form->Handle(), Pressed, FState->Held, true)); !r) {
    Pressed = {};
    return r;
  }
  for (const TShiftStateItem item : kModifierItems)
    if (Pressed.Contains(item)) FState->Held << item;
  SettleHolding(*FState);
  return TTestResult::Pass();
}

TTestResult TTestViewer::Let(TShiftState Pressed) {
  if (Pressed.Empty() || !FState->Form) return TTestResult::Pass();
  TShiftState after;
  for (const TShiftStateItem item : kModifierItems)
    if (FState->Held.Contains(item) && !Pressed.Contains(item)) after << item;
  TTestResult r = Pushed(backend::PushModifiers(FState->Form->Handle(), Pressed, FState->Held, false));
  if (r) SettleHolding(*FState);
  FState->Held = after;
  return r;
}

TTestResult TTestViewer::Holding(TShiftState Shift, const std::function<TTestResult()>& Call) {
  TShiftState pressed;
  if (TTestResult r = Hold(Shift, pressed); !r) return r;
  TTestResult result = FState->Form ? Call() : TTestResult::Pass();
  // The keys come up whatever the call came to, as a user lets them go.
  if (TTestResult r = Let(pressed); !r && result) return r;
  return result;
}

TTestResult TTestViewer::Button(int X, int Y, TMouseButton Which, bool Down) {
  const backend::TPointerButton button = PointerButton(Which);
  if (Down)
    FState->Buttons |= backend::PointerButtonBit(button);
  else
    FState->Buttons &= ~backend::PointerButtonBit(button);
  FState->X = X;
  FState->Y = Y;
  FState->Placed = true;
  TTestResult pushed = Pushed(backend::PushButton(FState->Form->Handle(), button, Down, X, Y));
  if (pushed) SettleHolding(*FState);
  return pushed;
}

TTestResult TTestViewer::ButtonDown(int X, int Y, TMouseButton Which, TShiftState Shift) {
  if (TTestResult r = Begin(std::string("ButtonDown(") + ButtonName(Which) + ")"); !r) return r;
  if (TTestResult r = Holding(Shift, [&] { return Button(X, Y, Which, true); }); !r) return r;
  return End();
}

TTestResult TTestViewer::ButtonUp(int X, int Y, TMouseButton Which, TShiftState Shift) {
  if (TTestResult r = Begin(std::string("ButtonUp(") + ButtonName(Which) + ")"); !r) return r;
  if (TTestResult r = Holding(Shift, [&] { return Button(X, Y, Which, false); }); !r) return r;
  return End();
}

TTestResult TTestViewer::MoveTo(int X, int Y) {
  if (TTestResult r = Begin("MoveTo"); !r) return r;
  const std::string refused = backend::PushMotion(FState->Form->Handle(), FState->Buttons, X, Y, FState->X, FState->Y);
  FState->X = X;
  FState->Y = Y;
  FState->Placed = true;
  if (TTestResult r = Pushed(refused); !r) return r;
  SettleHolding(*FState);
  return End();
}

TTestResult TTestViewer::Click(int X, int Y, TMouseButton Which, TShiftState Shift) {
  if (TTestResult r = Check(); !r) return TTestResult::Fail("Click: " + r.Message);
  return Holding(Shift, [&]() -> TTestResult {
    if (TTestResult r = ButtonDown(X, Y, Which); !r) return r;
    return ButtonUp(X, Y, Which);
  });
}

TTestResult TTestViewer::Drag(int X0, int Y0, int X1, int Y1, int Steps, TMouseButton Which, TShiftState Shift) {
  if (Steps < 1) return TTestResult::Fail("Drag: Steps must be at least 1, not " + std::to_string(Steps));
  if (TTestResult r = Check(); !r) return TTestResult::Fail("Drag: " + r.Message);
  return Holding(Shift, [&]() -> TTestResult {
    if (TTestResult r = MoveTo(X0, Y0); !r) return r;
    if (TTestResult r = ButtonDown(X0, Y0, Which); !r) return r;
    for (int i = 1; i <= Steps; ++i) {
      // Each move its own round of the loop, so none collapses into the next.
      const int x = X0 + static_cast<int>(static_cast<long long>(X1 - X0) * i / Steps);
      const int y = Y0 + static_cast<int>(static_cast<long long>(Y1 - Y0) * i / Steps);
      if (TTestResult r = MoveTo(x, y); !r) return r;
    }
    return ButtonUp(X1, Y1, Which);
  });
}

TTestResult TTestViewer::Wheel(int X, int Y, int Notches, TShiftState Shift) {
  if (TTestResult r = Check(); !r) return TTestResult::Fail("Wheel: " + r.Message);
  return Holding(Shift, [&]() -> TTestResult {
    // A wheel turns where the pointer is: it gets there first.
    if (Notches != 0 && (!FState->Placed || FState->X != X || FState->Y != Y))
      if (TTestResult r = MoveTo(X, Y); !r) return r;
    if (TTestResult r = Begin("Wheel"); !r) return r;
    if (TTestResult r = Pushed(backend::PushWheel(FState->Form->Handle(), X, Y, Notches)); !r) return r;
    SettleHolding(*FState);
    return End();
  });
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
  if (!backend::TextInputOn()) {
    End();
    return TTestResult::Pass("TypeText: text input is off (no text field is being edited): nothing arrived");
  }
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
  if (FState->Form)
    if (const std::string mismatch = DrawableMismatch(*FState->Form); !mismatch.empty())
      return TTestResult::Fail(action + ": " + Quoted(FState->Name) + ": " + mismatch);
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
  // The frame as the window shows it: the framework's texts and the panels
  // too, whatever the viewer's pictures hold.
  TOstrel& form = *FState->Form;
  const bool interface = std::exchange(form.PicturesShowInterface, true);
  frame.Image = form.CaptureFrame();
  form.PicturesShowInterface = interface;
  if (frame.Image.Empty()) {
    frame.Result = TTestResult::Fail("Capture: " + Quoted(FState->Name) +
                                     " drew no frame (it has no rendering context, or it is minimised)");
  } else if (const std::string mismatch = DrawableMismatch(*FState->Form); !mismatch.empty()) {
    // Such a frame is partly undefined: never a frame to compare or keep.
    frame.Image = {};
    frame.Result = TTestResult::Fail("Capture: " + Quoted(FState->Name) + ": " + mismatch);
  }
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
