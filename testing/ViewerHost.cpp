// The host and the viewer handles: the application on the offscreen driver,
// the test clock behind the platform's clock seam, recorded boxes, and input
// as SDL events for a viewer's window, pumped through the platform's loop.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "Backend.h"
#include "KeyEvents.h"
#include "MessageBoxSeam.h"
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
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) return;
  }
}

std::string Quoted(const std::string& name) { return "the viewer \"" + name + "\""; }

Uint8 SdlButton(TMouseButton button) {
  switch (button) {
    case TMouseButton::Middle: return SDL_BUTTON_MIDDLE;
    case TMouseButton::Right: return SDL_BUTTON_RIGHT;
    case TMouseButton::Left: break;
  }
  return SDL_BUTTON_LEFT;
}

const char* ButtonName(TMouseButton button) {
  switch (button) {
    case TMouseButton::Middle: return "middle";
    case TMouseButton::Right: return "right";
    case TMouseButton::Left: break;
  }
  return "left";
}

// Client pixels to the window units SDL's events carry (they differ on a
// high-density display).
SDL_Point ToWindowUnits(SDL_Window* window, int x, int y) {
  int windowWidth = 0, windowHeight = 0, drawableWidth = 0, drawableHeight = 0;
  SDL_GetWindowSize(window, &windowWidth, &windowHeight);
  SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
  if (drawableWidth > 0 && windowWidth > 0 && drawableWidth != windowWidth)
    x = static_cast<int>(static_cast<long long>(x) * windowWidth / drawableWidth);
  if (drawableHeight > 0 && windowHeight > 0 && drawableHeight != windowHeight)
    y = static_cast<int>(static_cast<long long>(y) * windowHeight / drawableHeight);
  return {x, y};
}

SDL_Event KeyEvent(Uint32 window, Uint32 type, const TSdlKey& key, Uint16 mods) {
  SDL_Event e{};
  e.key.type = type;
  e.key.windowID = window;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = key.Scancode;
  e.key.keysym.sym = key.Keycode;
  e.key.keysym.mod = mods;
  return e;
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
      const char* driver = SDL_GetCurrentVideoDriver();
      std::fprintf(stderr, "ostrel-testing: OSTREL_TEST_DISPLAY=1: viewers on the %s display, boxes shown\n",
                   driver ? driver : "(no)");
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

TTestResult TTestViewer::Begin(const char* Action, std::uint32_t& WindowId) {
  TTestResult status = Check();
  if (!status) return TTestResult::Fail(std::string(Action) + ": " + status.Message);
  FState->Action = Action;
  WindowId = SDL_GetWindowID(FState->Form->Handle()->Window);
  return status;
}

TTestResult TTestViewer::End() {
  // A viewer that goes under its own input (Escape, Release) has done what
  // it was asked; the next call says it is gone.
  if (FState->Form) FState->Action.clear();
  return TTestResult::Pass();
}

TTestResult TTestViewer::Push(const void* Event) {
  SDL_Event e = *static_cast<const SDL_Event*>(Event);
  if (SDL_PushEvent(&e) != 1) return TTestResult::Fail(FState->Action + ": SDL refused the event: " + SDL_GetError());
  return TTestResult::Pass();
}

TTestResult TTestViewer::Button(int X, int Y, TMouseButton Which, bool Down, std::uint32_t WindowId) {
  const SDL_Point at = ToWindowUnits(FState->Form->Handle()->Window, X, Y);
  const Uint8 button = SdlButton(Which);
  SDL_Event e{};
  e.button.type = Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = WindowId;
  e.button.button = button;
  e.button.state = Down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = at.x;
  e.button.y = at.y;
  if (Down)
    FState->Buttons |= SDL_BUTTON(button);
  else
    FState->Buttons &= ~SDL_BUTTON(button);
  FState->X = X;
  FState->Y = Y;
  TTestResult pushed = Push(&e);
  if (pushed) Settle();
  return pushed;
}

TTestResult TTestViewer::ButtonDown(int X, int Y, TMouseButton Which) {
  std::uint32_t window = 0;
  const std::string action = std::string("ButtonDown(") + ButtonName(Which) + ")";
  if (TTestResult r = Begin(action.c_str(), window); !r) return r;
  if (TTestResult r = Button(X, Y, Which, true, window); !r) return r;
  return End();
}

TTestResult TTestViewer::ButtonUp(int X, int Y, TMouseButton Which) {
  std::uint32_t window = 0;
  const std::string action = std::string("ButtonUp(") + ButtonName(Which) + ")";
  if (TTestResult r = Begin(action.c_str(), window); !r) return r;
  if (TTestResult r = Button(X, Y, Which, false, window); !r) return r;
  return End();
}

TTestResult TTestViewer::MoveTo(int X, int Y) {
  std::uint32_t window = 0;
  if (TTestResult r = Begin("MoveTo", window); !r) return r;
  const SDL_Point at = ToWindowUnits(FState->Form->Handle()->Window, X, Y);
  const SDL_Point from = ToWindowUnits(FState->Form->Handle()->Window, FState->X, FState->Y);
  SDL_Event e{};
  e.motion.type = SDL_MOUSEMOTION;
  e.motion.windowID = window;
  e.motion.state = FState->Buttons;
  e.motion.x = at.x;
  e.motion.y = at.y;
  e.motion.xrel = at.x - from.x;
  e.motion.yrel = at.y - from.y;
  FState->X = X;
  FState->Y = Y;
  if (TTestResult r = Push(&e); !r) return r;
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
  std::uint32_t window = 0;
  if (TTestResult r = Begin("Wheel", window); !r) return r;
  const SDL_Point at = ToWindowUnits(FState->Form->Handle()->Window, X, Y);
  // One event a notch, as a wheel with clicks sends them.
  for (int i = 0; i < std::abs(Notches); ++i) {
    SDL_Event e{};
    e.wheel.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window;
    e.wheel.y = Notches > 0 ? 1 : -1;
    e.wheel.preciseY = static_cast<float>(e.wheel.y);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = at.x;
    e.wheel.mouseY = at.y;
    if (TTestResult r = Push(&e); !r) return r;
  }
  FState->X = X;
  FState->Y = Y;
  Settle();
  return End();
}

TTestResult TTestViewer::Key(WORD VirtualKey, TShiftState Shift) {
  std::uint32_t window = 0;
  const std::string action = "Key(" + std::to_string(VirtualKey) + ")";
  if (TTestResult r = Begin(action.c_str(), window); !r) return r;
  TSdlKey key;
  if (!SdlKeyFor(VirtualKey, key))
    return TTestResult::Fail(action + ": no key of a US keyboard gives virtual-key code " + std::to_string(VirtualKey));
  struct TModifier {
    TShiftStateItem Item;
    WORD VirtualKey;
    Uint16 Mod;
  };
  const TModifier modifiers[] = {{TShiftStateItem::ssShift, VK_SHIFT, KMOD_LSHIFT},
                                 {TShiftStateItem::ssCtrl, VK_CONTROL, KMOD_LCTRL},
                                 {TShiftStateItem::ssAlt, VK_MENU, KMOD_LALT}};
  // The modifiers go down first, each event carrying the state after it
  // (SDL counts a modifier key as held in its own down event), and come up
  // after the key, in reverse.
  Uint16 mods = KMOD_NONE;
  std::vector<SDL_Event> events;
  std::vector<std::pair<TSdlKey, Uint16>> held;
  for (const TModifier& m : modifiers) {
    if (!Shift.Contains(m.Item)) continue;
    TSdlKey modifier;
    SdlKeyFor(m.VirtualKey, modifier);
    mods = static_cast<Uint16>(mods | m.Mod);
    events.push_back(KeyEvent(window, SDL_KEYDOWN, modifier, mods));
    held.emplace_back(modifier, m.Mod);
  }
  events.push_back(KeyEvent(window, SDL_KEYDOWN, key, mods));
  events.push_back(KeyEvent(window, SDL_KEYUP, key, mods));
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    mods = static_cast<Uint16>(mods & ~it->second);
    events.push_back(KeyEvent(window, SDL_KEYUP, it->first, mods));
  }
  // Pointer messages under the key read the modifiers from SDL's state.
  const SDL_Keymod before = SDL_GetModState();
  for (const SDL_Event& e : events) {
    if (TTestResult r = Push(&e); !r) return r;
  }
  Uint16 all = KMOD_NONE;
  for (const auto& h : held) all = static_cast<Uint16>(all | h.second);
  SDL_SetModState(static_cast<SDL_Keymod>(before | all));
  Settle();
  SDL_SetModState(before);
  return End();
}

TTestResult TTestViewer::Resize(int Width, int Height) {
  std::uint32_t window = 0;
  const std::string action = "Resize(" + std::to_string(Width) + ", " + std::to_string(Height) + ")";
  if (TTestResult r = Begin(action.c_str(), window); !r) return r;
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
  std::uint32_t window = 0;
  if (TTestResult r = Begin("Close", window); !r) return r;
  SDL_Event e{};
  e.window.type = SDL_WINDOWEVENT;
  e.window.windowID = window;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  if (TTestResult r = Push(&e); !r) return r;
  Settle();
  return End();
}

TTestResult TTestViewer::Advance(unsigned Milliseconds) {
  std::uint32_t window = 0;
  const std::string action = "Advance(" + std::to_string(Milliseconds) + ")";
  if (TTestResult r = Begin(action.c_str(), window); !r) return r;
  if (TTestResult r = FHost->Advance(Milliseconds); !r) return r;
  return End();
}

TFrameResult TTestViewer::Capture() {
  std::uint32_t window = 0;
  TFrameResult frame;
  if (TTestResult r = Begin("Capture", window); !r) {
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

TTestResult TTestViewer::MatchesBaseline(const std::string& Name, const TCompareOptions& Options) {
  TFrameResult frame = Capture();
  if (!frame) return frame.Result;
  return CompareWithBaseline(frame.Image, Name, Options);
}
