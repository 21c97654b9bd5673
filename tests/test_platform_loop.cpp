// The platform's message loop at run time: timers fired from it, the nested
// loop of a modal box, SDL events pushed for a form's window, and the ways
// TApplication::Run ends. Loops are driven for a bounded wall-clock time and
// only what must have happened (or must never happen) is checked, not when.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Backend.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "LoopSupport.h"
#include "TestSupport.h"
#include "TimerSchedule.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kLimit = 3s;

// A form whose window procedure records every message it gets.
class TRecordingForm : public TForm {
 public:
  explicit TRecordingForm(TComponent* AOwner) : TForm(AOwner, Resource()) {}
  std::vector<TMessage> Received;
  void WndProc(TMessage& Message) override {
    Received.push_back(Message);
    TForm::WndProc(Message);
  }
  bool Got(UINT msg) const {
    for (const TMessage& m : Received)
      if (m.Msg == msg) return true;
    return false;
  }
  Uint32 WindowId() { return SDL_GetWindowID(Handle()->Window); }

 private:
  static TFormResource Resource() {
    TFormResource r;
    r.Width = 160;
    r.Height = 120;
    return r;
  }
};

std::unique_ptr<TRecordingForm> NewRecordingForm() {
  auto form = std::unique_ptr<TRecordingForm>(NewForm<TRecordingForm>(nullptr));
  form->Handle();
  form->Received.clear();
  return form;
}

// Puts the test main's box recorder back when the scope ends.
struct TRecorderRestorer {
  TRecorderRestorer() = default;
  TRecorderRestorer(const TRecorderRestorer&) = delete;
  TRecorderRestorer& operator=(const TRecorderRestorer&) = delete;
  ~TRecorderRestorer() { RecordMessageBoxes(); }
};

// ---- Timers -----------------------------------------------------------------

TEST(PlatformTimer, FiresFromTheLoop) {
  struct Case {
    const char* What;
    void (*Arm)(TTimer&);
  };
  const Case cases[] = {
      {"as created", [](TTimer&) {}},
      {"disabled and enabled again", [](TTimer& t) { t.SetEnabled(false), t.SetEnabled(true); }},
  };
  for (const Case& c : cases) {
    TCountingTimer timer(5);
    c.Arm(*timer.Timer);
    EXPECT_TRUE(PumpUntil([&] { return timer.Ticks >= 2; })) << c.What;
  }
}

TEST(PlatformTimer, ADisabledTimerNeverFires) {
  struct Case {
    const char* What;
    void (*Disarm)(TTimer&);
  };
  const Case cases[] = {
      {"disabled", [](TTimer& t) { t.SetEnabled(false); }},
      {"interval 0", [](TTimer& t) { t.SetInterval(0); }},
      {"disabled after an interval change", [](TTimer& t) { t.SetEnabled(false), t.SetInterval(2); }},
  };
  for (const Case& c : cases) {
    TCountingTimer subject(1);
    c.Disarm(*subject.Timer);
    TCountingTimer yardstick(5);
    ASSERT_TRUE(PumpUntil([&] { return yardstick.Ticks >= 5; })) << c.What;
    EXPECT_EQ(subject.Ticks, 0) << c.What;
  }
}

TEST(PlatformTimer, AHandlerMayDisableItsOwnTimer) {
  TCountingTimer once(1);
  once.Timer->OnTimer = [&](TObject* Sender) {
    ++once.Ticks;
    static_cast<TTimer*>(Sender)->SetEnabled(false);
  };
  TCountingTimer yardstick(5);
  ASSERT_TRUE(PumpUntil([&] { return yardstick.Ticks >= 5; }));
  EXPECT_EQ(once.Ticks, 1);
}

TEST(PlatformTimer, AHandlerMayDestroyAnotherTimerDueInTheSameRound) {
  // The killer is registered first and both are overdue when the loop first
  // looks, so the victim dies in the round it was about to fire in.
  std::unique_ptr<TCountingTimer> victim;
  int victimTicksAtDeath = -1;
  TCountingTimer killer(5, [&] {
    if (!victim) return;
    victimTicksAtDeath = victim->Ticks;
    victim.reset();
  });
  victim = std::make_unique<TCountingTimer>(5);
  SDL_Delay(10);
  ASSERT_TRUE(PumpUntil([&] { return killer.Ticks >= 3; }));
  EXPECT_EQ(victim, nullptr);
  EXPECT_EQ(victimTicksAtDeath, 0);
}

TEST(PlatformTimer, AHandlerMayCreateATimer) {
  std::unique_ptr<TCountingTimer> child;
  TCountingTimer parent(1, [&] {
    if (!child) child = std::make_unique<TCountingTimer>(1);
  });
  ASSERT_TRUE(PumpUntil([&] { return child && child->Ticks >= 2; }));
}

TEST(PlatformTimer, LateTicksAreNotQueuedUp) {
  // One tick of a 10 ms timer keeps the loop busy for 100 ms. Counting the
  // next deadline from the moment a tick fires allows at most one tick at
  // once after it and one per interval from then; queued ticks would fire
  // about ten at once.
  constexpr unsigned kInterval = 10;
  std::vector<Clock::time_point> ticks;
  Clock::time_point busyEnd{};
  TCountingTimer timer(kInterval, [&] {
    ticks.push_back(Clock::now());
    if (ticks.size() == 1) {
      std::this_thread::sleep_for(100ms);
      busyEnd = Clock::now();
    }
  });
  ASSERT_TRUE(PumpUntil([&] { return !ticks.empty(); }));
  const auto observeUntil = busyEnd + 30ms;
  PumpUntil([&] { return ticks.size() > 1 && Clock::now() >= observeUntil; });

  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - busyEnd);
  const auto after = static_cast<long>(ticks.size() - 1);
  ASSERT_GE(after, 1) << "the timer went on ticking";
  // SDL counts whole milliseconds, so a period may look a millisecond short.
  const long most = 2 + elapsed.count() / (kInterval - 1);
  EXPECT_LE(after, most) << "ticks in the " << elapsed.count() << " ms after the busy one";
}

TEST(PlatformTimer, KeepsAFixedScheduleAndDropsMissedTicks) {
  // The loop hands Fire the moment it got to the timer; the deadline after
  // it follows from the deadline before it, not from that moment.
  TCountingTimer timer(10);
  TTimer& t = *timer.Timer;
  const std::uint64_t first = TTimerSchedule::Deadline(t);
  struct Step {
    const char* What;
    std::uint64_t FiredAt;  // after the first deadline
    std::uint64_t NextDeadline;
  };
  const Step steps[] = {
      {"on time", 0, 10},
      {"3 ms late: the schedule holds", 13, 20},
      {"9 ms late: still the schedule", 29, 30},
      {"three periods late: those ticks are dropped, not made up", 67, 77},
      {"and the schedule goes on from there", 77, 87},
  };
  for (const Step& step : steps) {
    TTimerSchedule::Fire(t, first + step.FiredAt);
    EXPECT_EQ(TTimerSchedule::Deadline(t) - first, step.NextDeadline) << step.What;
  }
  EXPECT_EQ(timer.Ticks, 5);
}

TEST(PlatformTimer, AHandlerMayDestroyItsTimersOwner) {
  auto* form = NewForm<TForm>(nullptr, TFormResource{});
  auto* timer = new TTimer(form);
  timer->SetInterval(1);
  bool destroyed = false;
  timer->OnTimer = [&, form](TObject*) {
    delete form;  // with the timer whose handler this is
    destroyed = true;
  };
  ASSERT_TRUE(PumpUntil([&] { return destroyed; }));
  TCountingTimer yardstick(2);
  EXPECT_TRUE(PumpUntil([&] { return yardstick.Ticks >= 2; }));
}

TEST(PlatformTimer, AFormsTimerDiesWithTheForm) {
  auto form = NewRecordingForm();
  int ticks = 0;
  auto* owned = new TTimer(form.get());
  owned->SetInterval(1);
  owned->OnTimer = [&](TObject*) { ++ticks; };
  ASSERT_TRUE(PumpUntil([&] { return ticks >= 1; }));

  form.reset();
  const int ticksAtDeath = ticks;
  TCountingTimer yardstick(5);
  ASSERT_TRUE(PumpUntil([&] { return yardstick.Ticks >= 3; }));
  EXPECT_EQ(ticks, ticksAtDeath);
}

// ---- Message boxes ----------------------------------------------------------

TEST(PlatformMessageBox, SetMessageBoxHandlerReturnsThePreviousOne) {
  const TRecorderRestorer restorer;
  const TMessageBoxRequest request{nullptr, "text", "title", MB_OK};
  TMessageBoxHandler recorder = SetMessageBoxHandler([](const TMessageBoxRequest&) { return 41; });
  ASSERT_TRUE(recorder);
  ClearRecordedBoxes();
  recorder(request);
  EXPECT_EQ(RecordedBoxes().size(), 1u) << "the handler the test main installed";

  TMessageBoxHandler first = SetMessageBoxHandler([](const TMessageBoxRequest&) { return 42; });
  ASSERT_TRUE(first);
  EXPECT_EQ(first(request), 41);
  EXPECT_EQ(MessageBox(nullptr, "text", "title", MB_OK), 42);

  // An empty handler brings the real box back: with no display its text
  // goes to stderr.
  TMessageBoxHandler second = SetMessageBoxHandler({});
  EXPECT_EQ(second(request), 42);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(nullptr, "Nie udało się", "Ostrel", MB_OK | MB_ICONERROR), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Ostrel: Nie udało się\n");

  ClearRecordedBoxes();
}

TEST(PlatformMessageBox, TheNestedLoopKeepsTimersTicking) {
  struct Case {
    const char* What;
    std::function<int()> Show;
    TMessageBoxRequest Expected;
  };
  const Case cases[] = {
      {"MessageBox",
       [] { return MessageBox(nullptr, "Informacja", "O programie", MB_OK | MB_ICONINFORMATION); },
       {nullptr, "Informacja", "O programie", MB_OK | MB_ICONINFORMATION}},
      {"ShowMessage",
       [] {
         ShowMessage("Nie udało się");
         return IDOK;
       },
       {nullptr, "Nie udało się", Application->Title, MB_OK}},
  };
  for (const Case& c : cases) {
    constexpr int kTicks = 3;
    TCountingTimer timer(5);
    int ticksInBox = -1;
    TMessageBoxRequest shown;
    const TRecorderRestorer restorer;
    SetMessageBoxHandler([&](const TMessageBoxRequest& request) {
      shown = request;
      const auto end = Clock::now() + kLimit;
      RunModalLoop([&] { return timer.Ticks >= kTicks || Clock::now() >= end; });
      ticksInBox = timer.Ticks;
      return IDOK;
    });
    EXPECT_EQ(c.Show(), IDOK) << c.What;
    EXPECT_GE(ticksInBox, kTicks) << c.What;
    EXPECT_EQ(shown.Text, c.Expected.Text) << c.What;
    EXPECT_EQ(shown.Caption, c.Expected.Caption) << c.What;
    EXPECT_EQ(shown.Type, c.Expected.Type) << c.What;
  }
}

TEST(PlatformMessageBox, AQuitRequestPostedUnderTheBoxEndsIt) {
  // As the desktop platform's boxes do: the quit request closes the box and
  // stays posted for Run. One posted before the box opened does not.
  struct Case {
    const char* What;
    bool PostBefore;
    bool PostUnder;
    bool EndsEarly;
  };
  const Case cases[] = {
      {"posted under the box", false, true, true},
      {"posted before the box opened", true, false, false},
  };
  for (const Case& c : cases) {
    if (c.PostBefore) PostQuitMessage(0);
    TCountingTimer poster(5, [&] {
      if (c.PostUnder) PostQuitMessage(0);
    });
    TCountingTimer yardstick(5);
    constexpr int kTicksToEnd = 20;
    RunModalLoop([&] { return yardstick.Ticks >= kTicksToEnd; });
    EXPECT_EQ(yardstick.Ticks < kTicksToEnd, c.EndsEarly) << c.What;
  }
}

// ---- Pushed SDL events ------------------------------------------------------

struct PushedEvent {
  const char* What;
  SDL_Event (*Make)(Uint32 windowId);
  UINT Msg;
  bool Input;  // dropped while a modal box is up
};

SDL_Event KeyDown(Uint32 id) { return KeyEvent(id, SDLK_a, SDL_SCANCODE_A); }

SDL_Event MouseMotion(Uint32 id) {
  SDL_Event e{};
  e.motion.type = SDL_MOUSEMOTION;
  e.motion.windowID = id;
  e.motion.x = 20;
  e.motion.y = 30;
  return e;
}

SDL_Event LeftButtonDown(Uint32 id) { return LeftButtonEvent(id, SDL_MOUSEBUTTONDOWN); }

SDL_Event WheelNotch(Uint32 id) {
  SDL_Event e{};
  e.wheel.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = id;
  e.wheel.y = 1;
  e.wheel.preciseY = 1.0f;
  return e;
}

SDL_Event SizeChanged(Uint32 id) { return WindowEvent(id, SDL_WINDOWEVENT_SIZE_CHANGED); }
SDL_Event Exposed(Uint32 id) { return WindowEvent(id, SDL_WINDOWEVENT_EXPOSED); }

const PushedEvent kPushedEvents[] = {
    {"key down", KeyDown, WM_KEYDOWN, true},
    {"mouse motion", MouseMotion, WM_MOUSEMOVE, true},
    {"button down", LeftButtonDown, WM_LBUTTONDOWN, true},
    {"wheel", WheelNotch, WM_MOUSEWHEEL, true},
    {"size changed", SizeChanged, WM_SIZE, false},
    // Last, so that when it arrives everything before it has been handled.
    {"exposed", Exposed, WM_PAINT, false},
};

void PushAll(Uint32 windowId) {
  for (const PushedEvent& p : kPushedEvents) {
    SDL_Event e = p.Make(windowId);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << p.What;
  }
}

TEST(PlatformEvents, EveryEventOfAWindowNamesItsWindow) {
  constexpr Uint32 kId = 77;
  struct WindowCase {
    const char* What;
    SDL_Event Event;
  };
  auto make = [](Uint32 type, auto setId) {
    SDL_Event e{};
    e.type = type;
    setId(e);
    return e;
  };
  const WindowCase withWindow[] = {
      {"window", make(SDL_WINDOWEVENT, [](SDL_Event& e) { e.window.windowID = kId; })},
      {"key down", make(SDL_KEYDOWN, [](SDL_Event& e) { e.key.windowID = kId; })},
      {"key up", make(SDL_KEYUP, [](SDL_Event& e) { e.key.windowID = kId; })},
      {"text input", make(SDL_TEXTINPUT, [](SDL_Event& e) { e.text.windowID = kId; })},
      {"text editing", make(SDL_TEXTEDITING, [](SDL_Event& e) { e.edit.windowID = kId; })},
      {"motion", make(SDL_MOUSEMOTION, [](SDL_Event& e) { e.motion.windowID = kId; })},
      {"button down", make(SDL_MOUSEBUTTONDOWN, [](SDL_Event& e) { e.button.windowID = kId; })},
      {"button up", make(SDL_MOUSEBUTTONUP, [](SDL_Event& e) { e.button.windowID = kId; })},
      {"wheel", make(SDL_MOUSEWHEEL, [](SDL_Event& e) { e.wheel.windowID = kId; })},
      {"file dropped", make(SDL_DROPFILE, [](SDL_Event& e) { e.drop.windowID = kId; })},
      {"text dropped", make(SDL_DROPTEXT, [](SDL_Event& e) { e.drop.windowID = kId; })},
      {"drop begins", make(SDL_DROPBEGIN, [](SDL_Event& e) { e.drop.windowID = kId; })},
      {"drop complete", make(SDL_DROPCOMPLETE, [](SDL_Event& e) { e.drop.windowID = kId; })},
  };
  for (const WindowCase& c : withWindow) EXPECT_EQ(backend::EventWindowId(c.Event), kId) << c.What;
  for (Uint32 type : {Uint32{SDL_QUIT}, Uint32{SDL_KEYMAPCHANGED}, Uint32{SDL_USEREVENT}}) {
    SDL_Event e{};
    e.type = type;
    EXPECT_EQ(backend::EventWindowId(e), 0u) << "event type " << type;
  }
}

TEST(PlatformEvents, PushedEventsReachTheWindowProcedure) {
  auto form = NewRecordingForm();
  PushAll(form->WindowId());
  ASSERT_TRUE(PumpUntil([&] { return form->Got(WM_PAINT); }));
  for (const PushedEvent& p : kPushedEvents) EXPECT_TRUE(form->Got(p.Msg)) << p.What;
}

TEST(PlatformEvents, APushedKeyReachesKeyPreviewWithItsModifiers) {
  auto form = NewRecordingForm();
  form->KeyPreview = true;
  WORD key = 0;
  TShiftState shift;
  form->OnKeyDown = [&](TObject*, WORD& Key, TShiftState Shift) {
    key = Key;
    shift = Shift;
  };
  SDL_Event e = KeyDown(form->WindowId());
  e.key.keysym.mod = KMOD_LSHIFT | KMOD_LALT;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  ASSERT_TRUE(PumpUntil([&] { return form->Got(WM_SYSKEYDOWN); })) << "Alt makes a system key";
  EXPECT_EQ(key, 'A');
  EXPECT_EQ(shift, (TShiftState{TShiftStateItem::ssShift, TShiftStateItem::ssAlt}));
}

TEST(PlatformEvents, AModalBoxDropsInputButPaintAndSizeArrive) {
  auto form = NewRecordingForm();
  TCountingTimer watchdog(20);  // wakes the nested loop should nothing arrive
  const TRecorderRestorer restorer;
  SetMessageBoxHandler([&](const TMessageBoxRequest&) {
    PushAll(form->WindowId());
    const auto end = Clock::now() + kLimit;
    RunModalLoop([&] { return form->Got(WM_PAINT) || Clock::now() >= end; });
    return IDOK;
  });
  ShowMessage("modal");
  for (const PushedEvent& p : kPushedEvents) EXPECT_EQ(form->Got(p.Msg), !p.Input) << p.What;

  // Dropped, not held back: once the box is closed they do not come late.
  SDL_Event marker = Exposed(form->WindowId());
  form->Received.clear();
  ASSERT_EQ(SDL_PushEvent(&marker), 1);
  ASSERT_TRUE(PumpUntil([&] { return form->Got(WM_PAINT); }));
  for (const PushedEvent& p : kPushedEvents) EXPECT_FALSE(p.Input && form->Got(p.Msg)) << p.What;
}

SDL_Event MouseMotionTo(Uint32 id, Sint32 x, Uint32 buttons = 0) {
  SDL_Event e = MouseMotion(id);
  e.motion.x = x;
  e.motion.state = buttons;
  return e;
}

// Lets the loop take whatever the window's creation queued, then forgets it.
void Settle(TRecordingForm& form) {
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  form.Received.clear();
}

// The input and paint messages received, as "move:<x>", "down", "wheel",
// "key", "paint".
std::vector<std::string> InputAndPaint(const TRecordingForm& form) {
  std::vector<std::string> seen;
  for (const TMessage& m : form.Received) {
    switch (m.Msg) {
      case WM_MOUSEMOVE: seen.push_back("move:" + std::to_string(GET_X_LPARAM(m.LParam))); break;
      case WM_LBUTTONDOWN: seen.push_back("down"); break;
      case WM_LBUTTONUP: seen.push_back("up"); break;
      case WM_MOUSEWHEEL: seen.push_back("wheel"); break;
      case WM_KEYDOWN: seen.push_back("key"); break;
      case WM_PAINT: seen.push_back("paint"); break;
      default: break;
    }
  }
  return seen;
}

TEST(PlatformEvents, OneRoundOfTheLoopCollapsesWhatSdlQueued) {
  using Strings = std::vector<std::string>;
  struct Case {
    const char* What;
    std::function<void(Uint32 id)> Push;
    Strings Expected;
  };
  const auto moves = [](Uint32 id, int from, int to, Uint32 buttons = 0) {
    for (int x = from; x <= to; ++x) {
      SDL_Event e = MouseMotionTo(id, x, buttons);
      SDL_PushEvent(&e);
    }
  };
  const auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  const Case cases[] = {
      {"500 moves are one, at the last position", [&](Uint32 id) { moves(id, 1, 500); }, {"move:500"}},
      {"a press between two runs splits them and keeps the order",
       [&](Uint32 id) {
         moves(id, 1, 50);
         push(LeftButtonDown(id));
         moves(id, 51, 100, SDL_BUTTON_LMASK);
       },
       {"move:50", "down", "move:100"}},
      {"exposes are one paint, after the input",
       [&](Uint32 id) {
         for (int i = 0; i < 20; ++i) push(Exposed(id));
         push(KeyDown(id));
       },
       {"key", "paint"}},
      {"every wheel notch arrives",
       [&](Uint32 id) {
         for (int i = 0; i < 10; ++i) push(WheelNotch(id));
       },
       Strings(10, "wheel")},
  };
  for (const Case& c : cases) {
    auto form = NewRecordingForm();
    Settle(*form);
    c.Push(form->WindowId());
    Application->ProcessMessages();
    EXPECT_EQ(InputAndPaint(*form), c.Expected) << c.What;
  }
}

TEST(PlatformEvents, ARunOfSizeChangesIsOneWmSize) {
  auto form = NewRecordingForm();
  Settle(*form);
  for (int i = 0; i < 30; ++i) {
    SDL_Event e = SizeChanged(form->WindowId());
    SDL_PushEvent(&e);
  }
  Application->ProcessMessages();
  int sizes = 0;
  for (const TMessage& m : form->Received) sizes += m.Msg == WM_SIZE;
  EXPECT_EQ(sizes, 1);
}

// A form that releases itself from its own handler, and says when it is
// gone.
class TSelfReleasingForm : public TRecordingForm {
 public:
  using TRecordingForm::TRecordingForm;
  ~TSelfReleasingForm() override { *Destroyed = true; }
  bool* Destroyed = nullptr;
  UINT ReleaseOn = WM_KEYDOWN;
  void WndProc(TMessage& Message) override {
    TRecordingForm::WndProc(Message);
    if (Message.Msg == ReleaseOn) Release();
    // Still alive here: the form goes once this message is done.
    Received.push_back(TMessage{0, 0, 0, 0});
  }
};

TEST(PlatformForms, ReleaseDestroysTheFormOnceItsMessageIsDone) {
  struct Case {
    const char* What;
    UINT ReleaseOn;
    std::function<void(Uint32 id)> Push;
  };
  const auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  const Case cases[] = {
      {"a key, with more events queued for the form", WM_KEYDOWN,
       [&](Uint32 id) {
         push(KeyDown(id));
         push(KeyDown(id));
         push(Exposed(id));
       }},
      // One wheel event of three notches is three messages: the form is
      // gone after the first.
      {"the first of a batch of wheel messages", WM_MOUSEWHEEL,
       [&](Uint32 id) {
         SDL_Event e = WheelNotch(id);
         e.wheel.y = 3;
         e.wheel.preciseY = 3.0f;
         push(e);
       }},
  };
  for (const Case& c : cases) {
    bool destroyed = false;
    auto* form = NewForm<TSelfReleasingForm>(nullptr);
    form->Destroyed = &destroyed;
    form->ReleaseOn = c.ReleaseOn;
    const Uint32 id = form->WindowId();
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();
    c.Push(id);
    EXPECT_TRUE(PumpUntil([&] { return destroyed; })) << c.What;
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  }
}

TEST(PlatformForms, AReleasedFormOutlivesAHandlerThatOpensABox) {
  // The handler releases its form and then shows a box, whose nested loop
  // must not destroy the form under the handler.
  bool destroyed = false;
  auto* form = NewForm<TSelfReleasingForm>(nullptr);
  form->Destroyed = &destroyed;
  bool aliveAfterBox = false;
  form->KeyPreview = true;
  form->OnKeyDown = [&](TObject*, WORD&, TShiftState) {
    form->Release();
    const TRecorderRestorer restorer;
    SetMessageBoxHandler([&](const TMessageBoxRequest&) {
      TCountingTimer timer(1);
      RunModalLoop([&] { return timer.Ticks >= 3; });
      return IDOK;
    });
    ShowMessage("do widzenia");
    aliveAfterBox = !destroyed;
  };
  SDL_Event e = KeyDown(form->WindowId());
  SDL_PushEvent(&e);
  EXPECT_TRUE(PumpUntil([&] { return destroyed; }));
  EXPECT_TRUE(aliveAfterBox);
}

TEST(PlatformEvents, ResizingTheWindowSendsWmSizeFromTheLoop) {
  auto form = NewRecordingForm();
  form->SetClientSize(200, 100);
  EXPECT_TRUE(PumpUntil([&] { return form->ClientWidth() == 200 && form->ClientHeight() == 100; }));
  EXPECT_TRUE(form->Got(WM_SIZE));
}

// Nothing to check but that the loop does not reach the destroyed form.
TEST(PlatformEvents, EventsForWindowsThatAreGoneAreIgnored) {
  auto form = NewRecordingForm();
  const Uint32 id = form->WindowId();
  form.reset();
  SDL_Event e = Exposed(id);
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
}

// ---- Run --------------------------------------------------------------------

// Whatever its exit code, a quit request ends Run; the code goes nowhere.
TEST(PlatformRun, PostQuitMessageEndsRunAndTheNextRunStartsAfresh) {
  ASSERT_EQ(Application->MainForm(), nullptr);
  ASSERT_FALSE(Application->Terminated());
  bool watchdogFired = false;
  TCountingTimer watchdog(static_cast<unsigned>(std::chrono::milliseconds(kLimit).count()), [&] {
    watchdogFired = true;
    Application->Terminate();  // outlives this test, which has failed by then
  });
  int ticks = 0;
  int exitCode = 0;
  TCountingTimer quitter(5, [&] {
    if (++ticks % 3 == 0) PostQuitMessage(exitCode);
  });
  for (int run = 1; run <= 3; ++run) {
    exitCode = run == 1 ? 0 : run == 2 ? 7 : -1;
    Application->Run();
    ASSERT_FALSE(watchdogFired) << "run " << run << " did not end";
    EXPECT_GE(ticks, 3 * run);
    EXPECT_FALSE(Application->Terminated());
  }
}

// Terminate is final for the application object: once terminated, every
// later Run returns at once. The ways of ending Run that terminate therefore
// each run in a child process.
struct RunEnding {
  const char* What;
  void (*End)(TForm& mainForm);
};

const RunEnding kTerminatingEndings[] = {
    {"Terminate", [](TForm&) { Application->Terminate(); }},
    {"the main form's Close", [](TForm& f) { f.Close(); }},
    {"a close request for the main form's window",
     [](TForm& f) {
       SDL_Event e = WindowEvent(SDL_GetWindowID(f.Handle()->Window), SDL_WINDOWEVENT_CLOSE);
       SDL_PushEvent(&e);
     }},
    {"the session's quit request",
     [](TForm&) {
       SDL_Event e{};
       e.type = SDL_QUIT;
       SDL_PushEvent(&e);
     }},
};

// In the child: runs the application with a main form until a timer tick
// ends it the given way; exits 0 when Run showed the main form, returned
// terminated, and a later Run returned at once.
[[noreturn]] void RunAndEnd(const RunEnding& ending) {
  TRecordingForm* mainForm = nullptr;
  Application->CreateForm(mainForm);
  TCountingTimer watchdog(static_cast<unsigned>(std::chrono::milliseconds(kLimit).count()), [] { std::_Exit(2); });
  bool shown = false;
  int ticks = 0;
  TCountingTimer ender(5, [&] {
    if (++ticks != 2) return;
    shown = (SDL_GetWindowFlags(mainForm->Handle()->Window) & SDL_WINDOW_SHOWN) != 0;
    ending.End(*mainForm);
  });
  Application->Run();
  if (!Application->Terminated()) std::_Exit(3);
  Application->Run();
  std::_Exit(shown ? 0 : 4);
}

TEST(PlatformRunDeathTest, TerminatingEndsRunForGood) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const RunEnding& ending : kTerminatingEndings)
    EXPECT_EXIT(RunAndEnd(ending), testing::ExitedWithCode(0), "") << ending.What;
}

// A program that ends without Application->Finalize: it exits with its
// forms alive, and nothing of the platform runs in static destruction to
// trip over what is destroyed there. (A destroyed registry used then shows
// as a failure with the sanitizers on.)
[[noreturn]] void ExitWithFormsAlive() {
  TRecordingForm* form = nullptr;
  Application->CreateForm(form);
  form->Handle();
  new TTimer(form);
  std::exit(0);
}

TEST(PlatformExitDeathTest, AProgramThatExitsWithItsFormsAliveEndsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitWithFormsAlive(), testing::ExitedWithCode(0), "");
}

}  // namespace
