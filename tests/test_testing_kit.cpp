// The testing kit: the host's test clock and boxes, input through the real
// loop into a viewer's window procedure, the key map's inverse, handles of
// viewers that are gone or never were, and frames against baselines (good,
// differing, missing and broken ones, and the update mode).
#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Backend.h"
#include "KeyMap.h"
#include "LoopSupport.h"
#include "OstrelTesting.h"
#include "OstrelTestingGTest.h"
#include "TestClock.h"
#include "TestSupport.h"
#include "ViewSupport.h"
#include "pictures/PngFile.h"

namespace {

namespace fs = std::filesystem;

// Shared by TScriptViewer and TTypingViewer. The caption matters beyond looks: the handle tests
// expect it in quotes in the messages about a viewer that is gone ("Skrypt" was destroyed ...), so
// a new caption has to be changed there as well.
TFormResource ScriptResource() {
  TFormResource r(0, 0, 200, 150, "Skrypt");
  r.KeyPreview = true;
  return r;
}

// A viewer that logs the input messages its window procedure gets and the
// keys its key-down event sees; Escape releases it when asked to.
class TScriptViewer : public TOstrel {
 public:
  explicit TScriptViewer(TComponent* Owner, bool releaseOnEscape = false)
      : TOstrel(Owner, ScriptResource()), ReleaseOnEscape(releaseOnEscape) {
    // The handler captures this, which holds because OnKeyDown is a member of the same object and
    // goes with it. Keys is filled from the event, Messages from the window procedure, so a test
    // can tell a message that arrived from an event that fired.
    OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) { Keys.push_back({Key, Shift}); };
  }
  void DrawScene() override {}
  void WndProc(TMessage& Message) override {
    // Message is passed on by reference and the base class may write to it, so the number is kept
    // for the Escape check after the call.
    const UINT m = Message.Msg;
    // The first range runs from WM_KEYDOWN to WM_SYSKEYUP and so takes in WM_CHAR too; the second
    // holds moves, buttons and the wheel. Logging comes before the base class handles the message,
    // so the copies show it as it arrived. Tests that count messages exactly depend on these
    // bounds.
    if ((m >= WM_KEYDOWN && m <= WM_SYSKEYUP) || (m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL) || m == WM_CLOSE)
      Messages.push_back(Message);
    TOstrel::WndProc(Message);
    // Release rather than delete, because this object's own window procedure is still running; the
    // form goes once the loop gets to it. Coming last, it lets TOstrel handle the key first.
    if (ReleaseOnEscape && m == WM_KEYDOWN && Message.WParam == VK_ESCAPE) Release();
  }
  // Messages of one kind, in order.
  std::vector<TMessage> Of(UINT msg) const {
    // Returns copies, so a result stays valid after a test clears Messages for its next case.
    std::vector<TMessage> of;
    for (const TMessage& m : Messages)
      if (m.Msg == msg) of.push_back(m);
    return of;
  }

  struct TKey {
    // The key as OnKeyDown received it, with the modifiers held at that moment.
    WORD Key;
    TShiftState Shift;
  };
  // False unless a test asks for it; Escape is then left to TOstrel's own handling, which closes
  // the form as the close tests expect, instead of releasing it.
  bool ReleaseOnEscape;
  std::vector<TMessage> Messages;
  std::vector<TKey> Keys;
};

// A viewer whose constructor fails.
class TBrokenViewer : public TScriptViewer {
 public:
  // The throw comes after TScriptViewer is fully built, so its destructor runs while the exception
  // travels out. TestingKitHandles looks for this text in the handle's message.
  explicit TBrokenViewer(TComponent* Owner) : TScriptViewer(Owner) { throw std::runtime_error("no scene file"); }
};

// GoogleTest builds a new fixture for each test, so a host, its clock, its boxes and its viewer
// start afresh every time. The order of the members matters: view is made from host, and on the
// way out the handle goes before the host.
class TestingKit : public ::testing::Test {
 protected:
  TViewerHost host;
  TTestViewer view = host.Create<TScriptViewer>(200, 150);
  // Dereferences without a check, so a test may call it only while the viewer is alive.
  TScriptViewer& form() { return *view.As<TScriptViewer>(); }
};

TEST_F(TestingKit, HostsTheViewerShownAtItsClientSize) {
  OSTREL_ASSERT_OK(host.Check());
  ASSERT_TRUE(view.Alive());
  EXPECT_TRUE(host.Offscreen());
  EXPECT_EQ(form().ClientWidth(), 200);
  EXPECT_EQ(form().ClientHeight(), 150);
  EXPECT_TRUE(form().HasRenderingContext());
  // The size is checked a second time on the captured pixels: the form may report 200 x 150 while
  // its drawable has another size, and Capture reads the drawable.
  const TFrameResult frame = view.Capture();
  OSTREL_ASSERT_OK(frame);
  EXPECT_EQ(frame.Image.Width, 200);
  EXPECT_EQ(frame.Image.Height, 150);
}

TEST_F(TestingKit, AdvanceFiresEveryTickDeadlineByDeadlineAndNothingElseMovesTime) {
  // A 10 ms timer. Advance(1000) passes 100 deadlines and must give 100 ticks rather than one late
  // tick for the whole jump.
  TCountingTimer timer(10);
  timer.Timer->SetEnabled(true);
  const std::uint64_t start = host.Now();
  host.ProcessMessages();
  view.Click(5, 5);
  EXPECT_EQ(timer.Ticks, 0) << "only Advance moves the test clock";
  OSTREL_ASSERT_OK(host.Advance(1000));
  EXPECT_EQ(timer.Ticks, 100);
  EXPECT_EQ(host.Now(), start + 1000);
  // 1009 ms since the start: the next deadline is at 1010, so nothing fires yet. The single
  // millisecond added through the viewer's handle reaches it and gives tick 101, which also shows
  // that host and viewer move the same clock.
  OSTREL_ASSERT_OK(host.Advance(9));
  EXPECT_EQ(timer.Ticks, 100);
  OSTREL_ASSERT_OK(view.Advance(1));
  EXPECT_EQ(timer.Ticks, 101);
  EXPECT_EQ(backend::Now(), host.Now()) << "the loop and its timers read the test clock";
}

TEST(TestingKitHost, PutsTheRealClockAndTheBoxHandlerBackWhenItGoes) {
  {
    // The inner block ends the host in mid-test, so that the lines after it see what its
    // destructor puts back.
    TViewerHost host;
    OSTREL_ASSERT_OK(host.Advance(60000));
    // Two recorders are in play: the suite's own, read by RecordedBoxes, and the host's. While the
    // host lives a box must reach the host's and leave the suite's empty; afterwards it is the
    // other way round.
    ClearRecordedBoxes();
    ShowMessage("pod kontrolą gospodarza");
    ASSERT_EQ(host.Boxes().size(), 1u);
    EXPECT_EQ(host.Boxes()[0].Text, "pod kontrolą gospodarza");
    EXPECT_TRUE(RecordedBoxes().empty());
  }
  // SDL's ticks are read first, so a restored clock gives the same value or slightly more. The
  // host had moved 60000 ms ahead, which would break the limit of 1000, and a clock that lagged
  // behind would wrap to a huge number in the unsigned subtraction.
  const std::uint64_t ticks = SDL_GetTicks64();
  EXPECT_LE(backend::Now() - ticks, 1000u) << "SDL's ticks again";
  ShowMessage("po gospodarzu");
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "po gospodarzu");
}

TEST(TestingKitHost, OneAtATime) {
  // The first host stays in charge; the second is still constructed but refuses work. Its reason
  // also passes into the handles it creates, so a test that checks just its viewer learns the
  // cause too.
  TViewerHost first;
  TViewerHost second;
  OSTREL_EXPECT_OK(first.Check());
  EXPECT_FALSE(Passed(second.Check()));
  EXPECT_NE(second.Check().Message.find("one host at a time"), std::string::npos);
  const TTestViewer view = second.Create<TScriptViewer>(50, 50);
  EXPECT_FALSE(view.Alive());
  EXPECT_NE(view.Check().Message.find("one host at a time"), std::string::npos);
}

TEST_F(TestingKit, RecordsTheBoxesTheViewerShows) {
  // F1 makes TOstrel show its help box. The host records it instead of waiting for someone to
  // press OK, so Key returns and the box can be read.
  OSTREL_ASSERT_OK(view.Key(VK_F1));
  ASSERT_EQ(host.Boxes().size(), 1u);
  EXPECT_EQ(host.Boxes()[0].Caption, "TOstrel");
  EXPECT_EQ(host.Boxes()[0].Type, unsigned(MB_OK | MB_ICONINFORMATION));
  host.ClearBoxes();
  EXPECT_TRUE(host.Boxes().empty());
}

TEST_F(TestingKit, ButtonsArriveWithTheirPositionAndFlags) {
  struct Case {
    TMouseButton Button;
    UINT Down, Up;
    // The WParam expected while the button is down. A press already carries its own button's flag
    // and a move during it does too, but a release describes the state after it and so carries 0.
    WPARAM Held;
  };
  const Case cases[] = {{TMouseButton::Left, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                        {TMouseButton::Middle, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
                        {TMouseButton::Right, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Down);
    form().Messages.clear();
    // Three calls at three different points, so that a position taken from a neighbouring event
    // shows up. Exactly three messages may result: ButtonDown sends no move of its own, although
    // the pointer stands elsewhere from the case before.
    OSTREL_ASSERT_OK(view.ButtonDown(30, 40, c.Button));
    OSTREL_ASSERT_OK(view.MoveTo(35, 47));
    OSTREL_ASSERT_OK(view.ButtonUp(36, 48, c.Button));
    ASSERT_EQ(form().Messages.size(), 3u);
    EXPECT_EQ(form().Messages[0].Msg, c.Down);
    EXPECT_EQ(form().Messages[0].WParam, c.Held);
    EXPECT_EQ(form().Messages[0].LParam, MAKELPARAM(30, 40));
    EXPECT_EQ(form().Messages[1].Msg, WM_MOUSEMOVE);
    EXPECT_EQ(form().Messages[1].WParam, c.Held);
    EXPECT_EQ(form().Messages[1].LParam, MAKELPARAM(35, 47));
    EXPECT_EQ(form().Messages[2].Msg, c.Up);
    EXPECT_EQ(form().Messages[2].WParam, 0u);
    EXPECT_EQ(form().Messages[2].LParam, MAKELPARAM(36, 48));
  }
}

TEST_F(TestingKit, DragIsOneMoveAStepEndingAtItsGoal) {
  // From (10,20) to (110,70) in 5 steps is 20 across and 10 down a step: the moves go to (30,30),
  // (50,40), (70,50), (90,60) and (110,70). The starting point appears in the press alone, and the
  // last move lies on the point of release.
  OSTREL_ASSERT_OK(view.Drag(10, 20, 110, 70, 5));
  const std::vector<TMessage> downs = form().Of(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].LParam, MAKELPARAM(10, 20));
  std::vector<TMessage> moves;
  // Moves without the button held, such as one that brings the pointer to the start, are not steps
  // of the drag and are left out of the count.
  for (const TMessage& m : form().Of(WM_MOUSEMOVE))
    if (m.WParam == MK_LBUTTON) moves.push_back(m);
  ASSERT_EQ(moves.size(), 5u) << "moves collapsed into each other";
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(GET_X_LPARAM(moves[std::size_t(i)].LParam), 10 + 20 * (i + 1));
    EXPECT_EQ(GET_Y_LPARAM(moves[std::size_t(i)].LParam), 20 + 10 * (i + 1));
  }
  ASSERT_EQ(form().Of(WM_LBUTTONUP).size(), 1u);
  EXPECT_EQ(form().Of(WM_LBUTTONUP)[0].LParam, MAKELPARAM(110, 70));
  // With no steps there is no way to divide the path, so the call has to fail instead of sending a
  // press and a release.
  EXPECT_FALSE(Passed(view.Drag(0, 0, 1, 1, 0)));
}

TEST_F(TestingKit, WheelNotchesArriveOneMessageEachWithTheirSign) {
  // Both directions: 3 notches must come as three messages of 120 and -2 as two of -120. One
  // message of 360 would turn the viewer as far but would hide the single notches from its window
  // procedure.
  for (const int notches : {3, -2}) {
    form().Messages.clear();
    OSTREL_ASSERT_OK(view.Wheel(50, 60, notches));
    const std::vector<TMessage> wheel = form().Of(WM_MOUSEWHEEL);
    ASSERT_EQ(int(wheel.size()), std::abs(notches));
    for (const TMessage& m : wheel) EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m.WParam), notches > 0 ? 120 : -120);
  }
}

TEST_F(TestingKit, AWheelTurnsWhereThePointerIsMovingItThereFirst) {
  // Parks the pointer away from the wheel's position, so that the Wheel call below has a move to
  // make before it turns.
  OSTREL_ASSERT_OK(view.MoveTo(10, 10));
  form().Messages.clear();
  OSTREL_ASSERT_OK(view.Wheel(50, 60, 1));
  ASSERT_EQ(form().Messages.size(), 2u);
  EXPECT_EQ(form().Messages[0].Msg, WM_MOUSEMOVE);
  EXPECT_EQ(form().Messages[0].LParam, MAKELPARAM(50, 60));
  EXPECT_EQ(form().Messages[1].Msg, WM_MOUSEWHEEL);
  EXPECT_EQ(form().Messages[1].LParam, MAKELPARAM(50, 60));
  // Already there: the wheel alone; no notch: nothing at all.
  form().Messages.clear();
  OSTREL_ASSERT_OK(view.Wheel(50, 60, -1));
  // A call with 0 notches must not even move the pointer to (90,90); the single message counted
  // below belongs to the call before it.
  OSTREL_ASSERT_OK(view.Wheel(90, 90, 0));
  ASSERT_EQ(form().Messages.size(), 1u);
  EXPECT_EQ(form().Messages[0].Msg, WM_MOUSEWHEEL);
}

// The modifiers of a pointer call are held as a user holds them: their keys
// down before its first event, up after its last, and the pointer messages
// between carry them.
TEST_F(TestingKit, PointerCallsHoldTheirModifiersAroundTheirEvents) {
  using enum TShiftStateItem;
  struct Case {
    const char* What;
    std::function<TTestResult()> Call;
    // Expected as WParam of the first and the last message of the call, the press and the release
    // that enclose the pointer events.
    WORD Key;      // the modifier's key
    WPARAM Flag;   // what the pointer messages carry of it (Alt: none)
    UINT Pointer;  // a message the call sends
  };
  const Case cases[] = {
      {"Shift+click", [&] { return view.Click(20, 30, TMouseButton::Left, {ssShift}); }, VK_SHIFT, MK_SHIFT,
       WM_LBUTTONUP},
      {"Ctrl+right click", [&] { return view.Click(20, 30, TMouseButton::Right, {ssCtrl}); }, VK_CONTROL, MK_CONTROL,
       WM_RBUTTONDOWN},
      {"Shift+press", [&] { return view.ButtonDown(20, 30, TMouseButton::Left, {ssShift}); }, VK_SHIFT, MK_SHIFT,
       WM_LBUTTONDOWN},
      {"Shift+release", [&] { return view.ButtonUp(20, 30, TMouseButton::Left, {ssShift}); }, VK_SHIFT, MK_SHIFT,
       WM_LBUTTONUP},
      {"Shift+drag", [&] { return view.Drag(20, 30, 60, 30, 4, TMouseButton::Left, {ssShift}); }, VK_SHIFT, MK_SHIFT,
       WM_MOUSEMOVE},
      {"Ctrl+wheel", [&] { return view.Wheel(70, 80, 2, {ssCtrl}); }, VK_CONTROL, MK_CONTROL, WM_MOUSEWHEEL},
      {"Alt+click", [&] { return view.Click(20, 30, TMouseButton::Left, {ssAlt}); }, VK_MENU, 0, WM_LBUTTONDOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    form().Messages.clear();
    // The lambda is run inside the loop, after the log was cleared, so Messages holds this one
    // call and nothing else. The capture by reference is valid because the table does not outlive
    // the test body.
    OSTREL_ASSERT_OK(c.Call());
    const std::vector<TMessage>& m = form().Messages;
    // The least that can arrive is the modifier's press, one pointer message and the modifier's
    // release. The assertion also guards front() and back() below against an empty log.
    ASSERT_GE(m.size(), 3u);
    const bool alt = c.Key == VK_MENU;
    // Alt goes down as a system key, hence WM_SYSKEYDOWN, while its release is expected as a plain
    // WM_KEYUP, like that of Shift and Ctrl.
    EXPECT_EQ(m.front().Msg, alt ? UINT(WM_SYSKEYDOWN) : UINT(WM_KEYDOWN));
    EXPECT_EQ(m.front().WParam, c.Key);
    EXPECT_EQ(m.back().Msg, UINT(WM_KEYUP));
    EXPECT_EQ(m.back().WParam, c.Key);
    EXPECT_FALSE(form().Of(c.Pointer).empty());
    // Skips the first and the last message, the modifier's own. Whatever lies between must be a
    // pointer message, so a modifier released early or pressed twice fails here.
    for (std::size_t i = 1; i + 1 < m.size(); ++i) {
      EXPECT_TRUE(m[i].Msg >= WM_MOUSEMOVE && m[i].Msg <= WM_MOUSEWHEEL) << "message " << i << ": " << m[i].Msg;
      // A wheel message keeps its key flags in the low word and the turn in the high one, so the
      // whole WParam cannot be compared; the other pointer messages hold nothing but flags.
      const WPARAM flags = m[i].Msg == WM_MOUSEWHEEL ? LOWORD(m[i].WParam) : m[i].WParam;
      // The mask drops the button flags, which differ from case to case. For Alt the result must
      // be 0, since pointer messages have no flag for it.
      EXPECT_EQ(flags & (MK_SHIFT | MK_CONTROL), c.Flag) << "message " << i << ": " << m[i].Msg;
    }
    // Let go: the next call carries none.
    form().Messages.clear();
    // A plain click makes two messages, a press with the left button's flag alone and a release
    // with 0. It also lets go of the button that the Shift+press case leaves down.
    OSTREL_ASSERT_OK(view.Click(25, 35));
    ASSERT_EQ(form().Messages.size(), 2u);
    EXPECT_EQ(form().Messages[0].WParam, WPARAM(MK_LBUTTON));
    EXPECT_EQ(form().Messages[1].WParam, 0u);
  }
}

// A Shift+click through the kit picks, as a user's does.
TEST(TestingKitPick, AShiftClickPicksAndAPlainClickDoesNot) {
  // A 4 x 4 quad round the origin, large enough to lie under the centre of the window. The name is
  // pushed and popped in pairs, as the name stack must be balanced at the end of a frame; outside
  // selection mode OpenGL ignores both calls.
  struct TNamedQuad : TOstrel {
    using TOstrel::TOstrel;
    void DrawScene() override {
      glPushName(7);
      glBegin(GL_QUADS);
      glVertex3f(-2, -2, 0), glVertex3f(2, -2, 0), glVertex3f(2, 2, 0), glVertex3f(-2, 2, 0);
      glEnd();
      glPopName();
    }
  };
  TViewerHost host;
  TTestViewer viewer = host.Create<TNamedQuad>(120, 90);
  std::vector<TPickHit> picks;
  viewer.Form()->OnPick = [&](TObject*, const TPickHit& Hit) { picks.push_back(Hit); };
  // (60,45) is the centre of the 120 x 90 client area. The same point is clicked twice, so the
  // modifier alone makes the difference between no pick and one.
  OSTREL_ASSERT_OK(viewer.Click(60, 45));
  EXPECT_TRUE(picks.empty());
  OSTREL_ASSERT_OK(viewer.Click(60, 45, TMouseButton::Left, {TShiftStateItem::ssShift}));
  ASSERT_EQ(picks.size(), 1u);
  // The hit carries the whole name stack at the time of drawing, here the single name 7.
  EXPECT_EQ(picks[0].Names, std::vector<GLuint>{7});
}

TEST_F(TestingKit, KeysArriveWithTheirModifiersPressedBeforeThem) {
  struct Case {
    // The virtual key code handed to Key, and expected back both in the last key-down message and
    // in the last OnKeyDown event.
    WORD Key;
    TShiftState Shift;
    UINT Down;                        // the key's own message
    std::vector<WORD> KeyDownEvents;  // what OnKeyDown sees, in order
  };
  using enum TShiftStateItem;
  const Case cases[] = {
      {'A', {}, WM_KEYDOWN, {'A'}},
      {'7', {ssShift}, WM_KEYDOWN, {VK_SHIFT, '7'}},
      {VK_OEM_PLUS, {ssCtrl}, WM_KEYDOWN, {VK_CONTROL, VK_OEM_PLUS}},
      {VK_F1, {ssAlt}, WM_SYSKEYDOWN, {VK_MENU, VK_F1}},
      {WORD(VK_NUMPAD0 + 4), {ssShift, ssCtrl}, WM_KEYDOWN, {VK_SHIFT, VK_CONTROL, WORD(VK_NUMPAD0 + 4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    form().Messages.clear();
    // Both logs have to be emptied for each case, as the sizes compared below are exact.
    form().Keys.clear();
    host.ClearBoxes();
    OSTREL_ASSERT_OK(view.Key(c.Key, c.Shift));
    // Modifiers count as keys of their own: Shift+Ctrl+numpad 4 gives three events, Shift, Ctrl
    // and then the digit. A missing or doubled modifier changes the count.
    ASSERT_EQ(form().Keys.size(), c.KeyDownEvents.size());
    for (std::size_t i = 0; i < c.KeyDownEvents.size(); ++i) EXPECT_EQ(form().Keys[i].Key, c.KeyDownEvents[i]);
    // Just the last event is checked for the full set of modifiers; the ones before it come while
    // the set is still being built up.
    EXPECT_EQ(form().Keys.back().Shift, c.Shift);
    const std::vector<TMessage> downs = form().Of(c.Down);
    ASSERT_FALSE(downs.empty());
    // back() and not front(), because a modifier's press can be of the same kind: with Alt+F1 both
    // Alt and F1 arrive as WM_SYSKEYDOWN.
    EXPECT_EQ(downs.back().WParam, c.Key);
    // Every key that went down came up.
    const std::size_t ups = form().Of(WM_KEYUP).size() + form().Of(WM_SYSKEYUP).size();
    // Releases are counted over both kinds of key-up, since with Alt held a key may come up as
    // either. A key left down would change the modifiers of the next case.
    EXPECT_EQ(ups, c.KeyDownEvents.size());
  }
  EXPECT_FALSE(Passed(view.Key(0xE7)));  // no key gives it
}

TEST(TestingKitKeys, EveryCodeTheKitTypesComesBackThroughThePlatformsKeyMap) {
  std::vector<WORD> typed;
  for (int code = 0; code < 256; ++code) {
    TSdlKey key;
    // Codes no key gives are skipped, not failed. That alone would let an empty map pass, which is
    // why the accepted codes are collected and the important ones looked up afterwards.
    if (!SdlKeyFor(WORD(code), key)) continue;
    typed.push_back(WORD(code));
    // The round trip: the kit turns a code into an SDL key, and the platform's own map must turn
    // that key into the same code. Two codes sharing one key would fail for one of them.
    EXPECT_EQ(VirtualKeyFromSDL(key.Scancode, key.Keycode), code) << "code " << code;
  }
  // The keys a viewer acts on are all there.
  for (const WORD code : {WORD('A'),  WORD('Z'),        WORD('0'),   WORD('9'),    VK_RETURN,  VK_ESCAPE,
                          VK_F1,      WORD(VK_F1 + 11), VK_OEM_PLUS, VK_OEM_MINUS, VK_NUMPAD0, WORD(VK_NUMPAD0 + 9),
                          VK_ADD,     VK_SUBTRACT,      VK_SPACE,    VK_LEFT,      VK_HOME,    VK_SHIFT,
                          VK_CONTROL, VK_MENU})
    EXPECT_NE(std::find(typed.begin(), typed.end(), code), typed.end()) << "code " << code;
}

TEST_F(TestingKit, ResizeWaitsForTheNewClientSize) {
  OSTREL_ASSERT_OK(view.Resize(120, 90));
  // Read straight after the call, with no ProcessMessages between: Resize itself has to run the
  // loop until the new size has arrived.
  EXPECT_EQ(form().ClientWidth(), 120);
  EXPECT_EQ(form().ClientHeight(), 90);
  const TFrameResult frame = view.Capture();
  OSTREL_ASSERT_OK(frame);
  EXPECT_EQ(frame.Image.Width, 120);
  EXPECT_EQ(frame.Image.Height, 90);
  // A side of 0 is refused, as there is no client area of that size to wait for.
  EXPECT_FALSE(Passed(view.Resize(0, 10)));
}

// A viewer with a triangle off the centre: a frame drawn into part of the
// client area only differs from a whole one.
class TTriangleViewer : public TScriptViewer {
 public:
  using TScriptViewer::TScriptViewer;
  void DrawScene() override {
    glColor3f(1, 0.5f, 0);
    glBegin(GL_TRIANGLES);
    glVertex3f(-1, -1, 0);
    glVertex3f(1.5f, -0.5f, 0);
    glVertex3f(0.2f, 1.2f, 0);
    glEnd();
  }
};

TEST(TestingKitResize, AResizedViewerDrawsTheFrameOfOneMadeAtThatSize) {
  TViewerHost host;
  TTestViewer resized = host.Create<TTriangleViewer>(200, 150);
  // Larger, smaller, larger again and back to the first size, so that a drawable which follows the
  // window in one direction only, or keeps an old size, is found.
  const std::pair<int, int> sizes[] = {{320, 240}, {120, 90}, {400, 300}, {200, 150}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    OSTREL_ASSERT_OK(resized.Resize(width, height));
    const TFrameResult frame = resized.Capture();
    OSTREL_ASSERT_OK(frame);
    TTestViewer fresh = host.Create<TTriangleViewer>(width, height);
    const TFrameResult expected = fresh.Capture();
    OSTREL_ASSERT_OK(expected);
    // Tolerance 0: both frames come from the same scene on the same renderer, so they have to
    // agree in each byte.
    const TImageDifference d = DifferenceOf(frame.Image, expected.Image, 0);
    OSTREL_EXPECT_OK(d.Result);
    EXPECT_EQ(d.Differing, 0u) << "of " << d.Total;
    // Takes the comparison viewer away before the next size. Release takes effect when messages
    // are processed, hence the call after it. The resized viewer was created first and is the main
    // one, so the host's loop goes on.
    fresh.Form()->Release();
    host.ProcessMessages();
  }
}

// EGL, as SDL loaded it for the offscreen driver.
template <class F>
F EglFunction(const char* name) {
  // RTLD_NOLOAD gives a handle only when the library is already in the process, so the functions
  // come from the very copy SDL uses and see its current context. Otherwise the result is null and
  // the test stops at its assertion.
  void* egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (!egl) return nullptr;
  auto function = reinterpret_cast<F>(dlsym(egl, name));
  // Gives back just the reference taken above. SDL still holds its own, so the library stays
  // loaded and the returned pointer stays valid.
  dlclose(egl);
  return function;
}

TEST(TestingKitResize, AFrameThatDoesNotCoverTheClientAreaFailsAndNeverBecomesABaseline) {
  TViewerHost host;
  TTestViewer view = host.Create<TTriangleViewer>(200, 150);
  ASSERT_TRUE(view.Form()->HasRenderingContext());
  const auto getDisplay = EglFunction<decltype(&eglGetCurrentDisplay)>("eglGetCurrentDisplay");
  const auto getContext = EglFunction<decltype(&eglGetCurrentContext)>("eglGetCurrentContext");
  const auto getSurface = EglFunction<decltype(&eglGetCurrentSurface)>("eglGetCurrentSurface");
  const auto querySurface = EglFunction<decltype(&eglQuerySurface)>("eglQuerySurface");
  const auto chooseConfig = EglFunction<decltype(&eglChooseConfig)>("eglChooseConfig");
  const auto createPbuffer = EglFunction<decltype(&eglCreatePbufferSurface)>("eglCreatePbufferSurface");
  const auto makeCurrent = EglFunction<decltype(&eglMakeCurrent)>("eglMakeCurrent");
  const auto destroySurface = EglFunction<decltype(&eglDestroySurface)>("eglDestroySurface");
  ASSERT_TRUE(getDisplay && getContext && getSurface && querySurface && chooseConfig && createPbuffer && makeCurrent &&
              destroySurface);
  // The viewer's context drawing into a drawable smaller than its client
  // area, behind the platform's back: what a drawable that does not follow
  // the window leaves.
  const EGLDisplay display = getDisplay();
  EGLint configId = 0, count = 0;
  EGLConfig config = nullptr;
  // The viewer's context can draw only into a surface with a compatible configuration, so the
  // small one is made with the configuration of the surface now in use: its id is read here and
  // looked up below.
  ASSERT_TRUE(querySurface(display, getSurface(EGL_DRAW), EGL_CONFIG_ID, &configId));
  // With EGL_CONFIG_ID given, EGL ignores the other criteria, so exactly one configuration can
  // match; count == 1 confirms it.
  const EGLint byId[] = {EGL_CONFIG_ID, configId, EGL_NONE};
  ASSERT_TRUE(chooseConfig(display, byId, &config, 1, &count) && count == 1);
  const EGLint size[] = {EGL_WIDTH, 120, EGL_HEIGHT, 90, EGL_NONE};
  const EGLSurface small = createPbuffer(display, config, size);
  ASSERT_NE(small, EGL_NO_SURFACE);
  // The context stays the same and just the surface under it changes, so the viewer goes on
  // drawing but into 120 x 90 pixels while its client area is still 200 x 150.
  ASSERT_TRUE(makeCurrent(display, small, small, getContext()));

  const fs::path root = fs::temp_directory_path() / "ostrel-kit-uncovered";
  fs::remove_all(root);
  TCompareOptions options;
  options.BaselineDir = (root / "baselines").string();
  options.OutputDir = (root / "out").string();
  // Besides failing, the capture must return no image, so that a caller who ignores the result
  // cannot go on with a partly drawn frame.
  const TFrameResult frame = view.Capture();
  EXPECT_FALSE(frame.Result.Passed);
  EXPECT_TRUE(frame.Image.Empty());
  EXPECT_NE(frame.Result.Message.find("drawable is 120 x 90 pixels, smaller than its client area 200 x 150"),
            std::string::npos)
      << frame.Result.Message;
  // Update mode is the dangerous case, as it would store whatever was drawn. With it off the
  // comparison must fail for the same reason and not because the baseline is missing.
  for (const char* update : {"0", "1"}) {
    SCOPED_TRACE(std::string("OSTREL_UPDATE_BASELINES=") + update);
    setenv("OSTREL_UPDATE_BASELINES", update, 1);
    const TTestResult r = view.MatchesBaseline("uncovered", options);
    unsetenv("OSTREL_UPDATE_BASELINES");
    EXPECT_FALSE(r.Passed);
    EXPECT_NE(r.Message.find("would not cover the client area"), std::string::npos) << r.Message;
    EXPECT_FALSE(fs::exists(root / "baselines" / "uncovered.png"));
  }
  // Unbinding comes first for two reasons: EGL would merely postpone destroying a surface that is
  // still current, and the next capture then has to make the window's own drawable current again.
  wglMakeCurrent(nullptr, nullptr);
  destroySurface(display, small);
  // Made current again through the platform, the drawable is the window's.
  OSTREL_EXPECT_OK(view.Capture());
  fs::remove_all(root);
}

// The ways a viewer closes, as the user or its own code closes it.
struct TClosing {
  const char* What;
  // The result is that of the kit's call which led to the closing, and the tests expect it to
  // pass: a viewer closing itself is not a failure of the input.
  std::function<TTestResult(TTestViewer&)> Close;
};
const TClosing kClosings[] = {
    {"Escape", [](TTestViewer& v) { return v.Key(VK_ESCAPE); }},
    {"the close button", [](TTestViewer& v) { return v.Close(); }},
    {"Close() from a timer's tick",
     [](TTestViewer& v) {
       // The timer lives inside the lambda and is gone when Advance returns, so with 10 ms both as
       // interval and as step it ticks once. The check keeps a tick from reaching for a form that
       // no longer exists.
       TCountingTimer timer(10, [&v] {
         if (v.Alive()) v.Form()->Close();
       });
       timer.Timer->SetEnabled(true);
       return v.Advance(10);
     }},
};

TEST(TestingKitClose, ClosingTheMainViewerEndsTheLoopAndEveryViewerWithIt) {
  for (const TClosing& closing : kClosings) {
    SCOPED_TRACE(closing.What);
    // A new host for each way of closing, since which viewer is the main one depends on the order
    // of creation within a host.
    TViewerHost host;
    TTestViewer main = host.Create<TScriptViewer>(80, 60);
    TTestViewer second = host.Create<TScriptViewer>(80, 60);
    ASSERT_TRUE(main.Main());
    EXPECT_FALSE(second.Main());
    EXPECT_EQ(Application->MainForm(), main.Form());
    OSTREL_ASSERT_OK(closing.Close(main));  // the viewer's own doing: the call passes
    // The second viewer was not touched, yet it must be gone as well and give the same reason: the
    // main form's closing ended the loop, and that took every viewer with it.
    for (TTestViewer* gone : {&main, &second}) {
      EXPECT_FALSE(gone->Alive());
      EXPECT_FALSE(gone->Visible());
      const TTestResult r = gone->Key('A');
      EXPECT_FALSE(r.Passed);
      EXPECT_NE(r.Message.find("which ends the program's loop"), std::string::npos) << r.Message;
    }
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_FALSE(Application->Terminated()) << "the host's loop starts again";
    // The host goes on; its next viewer stands for the main form again.
    OSTREL_ASSERT_OK(host.Check());
    // With no viewer left, the first one created now takes the main role again, just as on a new
    // host.
    TTestViewer next = host.Create<TScriptViewer>(80, 60);
    EXPECT_TRUE(next.Main());
    EXPECT_TRUE(next.Visible());
  }
}

TEST(TestingKitClose, ClosingAnotherViewerHidesItAndItStays) {
  for (const TClosing& closing : kClosings) {
    SCOPED_TRACE(closing.What);
    TViewerHost host;
    TTestViewer main = host.Create<TScriptViewer>(80, 60);
    TTestViewer second = host.Create<TScriptViewer>(80, 60);
    EXPECT_TRUE(second.Visible());
    // The same ways of closing as in the test before; the outcome differs because this viewer was
    // created second and is not the main form.
    OSTREL_ASSERT_OK(closing.Close(second));
    EXPECT_TRUE(second.Alive());
    EXPECT_FALSE(second.Visible());
    EXPECT_TRUE(main.Visible());
    // A hidden viewer still takes input through its handle, and the main viewer is unaffected.
    // Show then brings back the same form, which proves it was hidden and not rebuilt.
    OSTREL_EXPECT_OK(second.Key('A'));
    OSTREL_EXPECT_OK(main.Key('A'));
    second.Form()->Show();
    EXPECT_TRUE(second.Visible());
  }
}

TEST(TestingKitClose, ReleasingTheMainViewerEndsTheLoopToo) {
  TViewerHost host;
  TTestViewer main = host.Create<TScriptViewer>(80, 60);
  TTestViewer second = host.Create<TScriptViewer>(80, 60);
  // Release goes straight to the form, not through a call of the handle, so the end happens while
  // messages are processed. The message must therefore name ProcessMessages instead of a viewer's
  // call.
  main.Form()->Release();
  host.ProcessMessages();
  EXPECT_FALSE(main.Alive());
  EXPECT_FALSE(second.Alive());
  const TTestResult r = second.Click(1, 1);
  EXPECT_NE(r.Message.find("a quit request was posted during ProcessMessages"), std::string::npos) << r.Message;
}

TEST(TestingKitHome, TheViewersWriteIntoAHomeOfTheirOwnUnderTheOutputFolder) {
  const TTempFolder output;
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  // Copied into a string because the host changes HOME, and the pointer from getenv need not
  // survive that. The listing below is taken before the host exists, to be compared with the one
  // after it is gone.
  const std::string userHome = home;
  const std::vector<std::string> inUserHome = FilesIn(userHome);
  {
    // Set before the host is made, as the host picks its folders from it. Declared first in the
    // block, it is also undone last, after the host has put HOME back.
    const TEnvironment outputDir("OSTREL_TEST_OUTPUT_DIR", output.Path);
    TViewerHost host;
    OSTREL_ASSERT_OK(host.Check());
    EXPECT_EQ(host.PicturesFolder(), output.Path + "/home/Pictures");
    EXPECT_STREQ(std::getenv("HOME"), (output.Path + "/home").c_str());
    TTestViewer view = host.Create<TTriangleViewer>(80, 60);
    // Ctrl+S makes the viewer save a picture. One file must appear in the host's folder and its
    // full path in the caption; a box would mean that saving had something to report.
    OSTREL_ASSERT_OK(view.Key('S', {TShiftStateItem::ssCtrl}));
    const std::vector<std::string> pictures = FilesIn(host.PicturesFolder());
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_NE(view.Form()->Caption().find(host.PicturesFolder() + "/" + pictures[0]), std::string::npos)
        << view.Form()->Caption();
    EXPECT_TRUE(host.Boxes().empty());
  }
  EXPECT_STREQ(std::getenv("HOME"), userHome.c_str()) << "the host puts the user's home back";
  EXPECT_EQ(std::getenv("XDG_CONFIG_HOME"), nullptr);
  // The real home must list the same files as at the start, so nothing the viewer wrote ended up
  // there.
  EXPECT_EQ(FilesIn(userHome), inUserHome);
}

TEST(TestingKitHandles, SayWhyThereIsNoViewer) {
  struct Case {
    const char* What;
    std::function<TTestResult(TTestViewer&)> Call;
  };
  // One call of each sort that returns a result: input, time, capture and comparison. They are
  // crossed with the four handles below, so each pairing must fail with the handle's own reason.
  const Case calls[] = {
      {"Click", [](TTestViewer& v) { return v.Click(1, 1); }},
      {"Key", [](TTestViewer& v) { return v.Key('A'); }},
      {"Advance", [](TTestViewer& v) { return v.Advance(10); }},
      {"Capture", [](TTestViewer& v) { return v.Capture().Result; }},
      {"MatchesBaseline", [](TTestViewer& v) { return v.MatchesBaseline("x"); }},
  };
  TTestViewer never;
  // Made by a host that ends inside the lambda, so the handle outlives both viewer and host. This
  // has to happen before the next host is constructed, because two cannot work at once.
  TTestViewer orphan = [] {
    TViewerHost ended;
    return ended.Create<TScriptViewer>(50, 50);
  }();
  TViewerHost host;
  TTestViewer broken = host.Create<TBrokenViewer>(50, 50);
  TTestViewer released = host.Create<TScriptViewer>(50, 50, true);
  // Escape is key code 27, which is why the handle later says Key(27): the reason names the call
  // during which the viewer went, with its argument.
  OSTREL_ASSERT_OK(released.Key(VK_ESCAPE));  // the viewer's own doing: the call passes
  EXPECT_FALSE(released.Alive());
  struct Handle {
    TTestViewer* View;
    const char* Says;
  };
  const Handle handles[] = {{&never, "not made by TViewerHost::Create"},
                            {&orphan, "\"Skrypt\" was destroyed after its last call"},
                            {&broken, "creating the viewer failed: no scene file"},
                            {&released, "\"Skrypt\" was destroyed during Key(27)"}};
  for (const Handle& h : handles) {
    // Form() gives null for a viewer that is gone, which a test can check before it touches the
    // form.
    EXPECT_EQ(h.View->Form(), nullptr);
    for (const Case& c : calls) {
      SCOPED_TRACE(std::string(c.What) + " on a handle that says " + h.Says);
      const TTestResult r = c.Call(*h.View);
      EXPECT_FALSE(r.Passed);
      EXPECT_NE(r.Message.find(h.Says), std::string::npos) << r.Message;
    }
  }
}

// In the child: a host and its viewer across Application->Finalize; exits
// 0 when every later call failed saying so, and the host's end was sound.
[[noreturn]] void CallsAfterFinalize() {
  int failures = 0;
  // Counts a failure when the call passed or gave another reason, and prints the message to
  // stderr, which GoogleTest shows when the death test does not end as expected.
  const auto says = [&failures](const TTestResult& r, const char* text) {
    if (r.Passed || r.Message.find(text) == std::string::npos) {
      std::fprintf(stderr, "%s\n", r.Message.c_str());
      ++failures;
    }
  };
  {
    TViewerHost host;
    TTestViewer view = host.Create<TScriptViewer>(50, 50);
    // A code of its own, so that a viewer which could not be made is told apart from failed
    // expectations, which exit with 1.
    if (!view.Alive()) std::_Exit(2);
    Application->Finalize();
    if (view.Alive() || view.Visible()) ++failures;
    says(view.Key('A'), "by the application's end (Application->Finalize or DestroyForms)");
    says(view.Capture().Result, "Application->Finalize");
    says(host.Check(), "the application ended (Application->Finalize or DestroyForms) while this TViewerHost");
    says(host.Advance(10), "takes no more calls");
    says(host.Create<TScriptViewer>(50, 50).Check(), "takes no more calls");
    // Returns no result to look at; the point is that it comes back at all once the application
    // has ended.
    host.ProcessMessages();
  }
  // The host's block is closed by now, so its destructor has already run and a crash in it would
  // have changed the exit status. _Exit skips static destructors and exit handlers, which keeps
  // the status down to what was counted here.
  std::_Exit(failures == 0 ? 0 : 1);
}

TEST(TestingKitHostDeathTest, AHostAcrossFinalizeFailsItsCallsSayingSo) {
  // In this style GoogleTest starts the test program anew for the child instead of just forking,
  // so the child does not inherit a half-used SDL or its threads. Finalize thus ends the child's
  // application and leaves the other tests theirs.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CallsAfterFinalize(), testing::ExitedWithCode(0), "");
}

TEST(TestingKitHandles, AViewerReleasedByATimerIsGoneAfterTheAdvance) {
  TViewerHost host;
  TTestViewer view = host.Create<TScriptViewer>(50, 50);
  // Within 250 ms there are deadlines at 100 and 200. The first tick releases the viewer, so a
  // later one has to ask whether it is still there.
  TCountingTimer timer(100, [&view] {
    if (view.Alive()) view.Form()->Release();
  });
  timer.Timer->SetEnabled(true);
  OSTREL_ASSERT_OK(view.Advance(250));
  timer.Timer->SetEnabled(false);
  EXPECT_FALSE(view.Alive());
  const TTestResult r = view.Advance(10);
  EXPECT_FALSE(r.Passed);
  // The later Advance(10) must report the call in which the viewer went, not itself.
  EXPECT_NE(r.Message.find("destroyed during Advance(250)"), std::string::npos) << r.Message;
}

// ---- Frames against baselines ---------------------------------------------

// A folder of its own for each test, removed afterwards.
class Baselines : public ::testing::Test {
 protected:
  // root and options are initialised before this body runs, although they are declared further
  // down. The folder is cleared first because a run that was cut short leaves its files behind,
  // and the variable is unset so that update mode from the caller's environment cannot rewrite
  // baselines and make comparisons pass.
  Baselines() {
    fs::remove_all(root);
    options.BaselineDir = (root / "baselines").string();
    options.OutputDir = (root / "out").string();
    fs::create_directories(options.BaselineDir);
    unsetenv("OSTREL_UPDATE_BASELINES");
  }
  ~Baselines() override {
    unsetenv("OSTREL_UPDATE_BASELINES");
    fs::remove_all(root);
  }
  // A frame of one value throughout, three bytes a pixel, so a test can change single channels and
  // know exactly what differs.
  static TOstrelImage Image(int width, int height, std::uint8_t value) {
    TOstrelImage image;
    image.Width = width;
    image.Height = height;
    image.Pixels.assign(std::size_t(width) * std::size_t(height) * 3, value);
    return image;
  }
  void WriteBaseline(const TOstrelImage& image) {
    // An ASSERT needs a function returning void, and its failure ends this helper but not the test
    // that called it.
    ASSERT_TRUE(WritePngFile(options.BaselineDir + "/frame.png", image, {}, true).Ok());
  }
  // Looks for files named after "frame", so tests that use it have to compare under that name.
  bool Wrote(const char* suffix) const { return fs::exists(root / "out" / (std::string("frame") + suffix)); }

  // The test's own name is part of the path, so tests of this fixture do not share a folder even
  // when they run at the same time.
  fs::path root = fs::temp_directory_path() /
                  ("ostrel-kit-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  TCompareOptions options;
};

TEST_F(Baselines, AFrameWithinTheToleranceMatches) {
  WriteBaseline(Image(40, 30, 100));
  TOstrelImage frame = Image(40, 30, 100);
  frame.Pixel(3, 4)[1] = 100 + 2;  // at the tolerance
  // One channel of one pixel is off by 2, which still counts as equal, so the pixel is not counted
  // as differing and no files are written.
  const TTestResult r = CompareWithBaseline(frame, "frame", options);
  OSTREL_EXPECT_OK(r);
  EXPECT_FALSE(Wrote(".actual.png"));
}

TEST_F(Baselines, ADifferenceFailsNamingTheThreeFilesItWrote) {
  WriteBaseline(Image(20, 20, 100));
  TOstrelImage frame = Image(20, 20, 100);
  frame.Pixel(3, 4)[1] = 100 + 3;  // beyond the tolerance, and 1 of 400 pixels is more than 0.1 %
  const TTestResult r = CompareWithBaseline(frame, "frame", options);
  ASSERT_FALSE(r.Passed);
  for (const char* suffix : {".actual.png", ".baseline.png", ".diff.png"}) {
    EXPECT_TRUE(Wrote(suffix)) << suffix;
    EXPECT_NE(r.Message.find((root / "out" / (std::string("frame") + suffix)).string()), std::string::npos)
        << r.Message;
  }
  EXPECT_NE(r.Message.find("1 of 400 pixels"), std::string::npos) << r.Message;
  // The diff marks that pixel red, the others grey.
  const TPngReadResult diff = ReadPngFile((root / "out" / "frame.diff.png").string());
  ASSERT_TRUE(diff.Ok());
  const std::uint8_t* marked = diff.Image.Pixel(3, 4);
  // The extra parentheses are for the macro: without them the commas inside the braces would split
  // its arguments.
  EXPECT_EQ((Rgb{marked[0], marked[1], marked[2]}), (Rgb{255, 0, 0}));
  const std::uint8_t* other = diff.Image.Pixel(0, 0);
  EXPECT_TRUE(other[0] == other[1] && other[1] == other[2] && other[0] != 255) << int(other[0]);
  // A later match clears them away.
  WriteBaseline(frame);
  // The changed frame is now the baseline, so the same comparison passes and must remove the files
  // of the failure before; left in place they would suggest a difference that is gone.
  OSTREL_EXPECT_OK(CompareWithBaseline(frame, "frame", options));
  EXPECT_FALSE(Wrote(".diff.png"));
}

TEST(ImageDifference, PixelsNotInBothImagesDifferWhateverTheTolerance) {
  // Crosswise sizes: the corner beyond both images is in neither.
  const TOstrelImage wide{10, 5, 3, std::vector<std::uint8_t>(150, 7)};
  const TOstrelImage tall{5, 10, 3, std::vector<std::uint8_t>(150, 7)};
  for (const int tolerance : {0, 255, 1000}) {
    // The comparison covers the 10 x 10 box round both images, 100 pixels. They share 5 x 5, so 75
    // differ, including the corner that neither image has. A tolerance of 255 or more, which would
    // accept any two values, must not let a missing pixel through.
    const TImageDifference d = DifferenceOf(wide, tall, tolerance);
    EXPECT_EQ(d.Total, 100u);
    EXPECT_EQ(d.Differing, 75u) << tolerance;  // all but the 5 x 5 both have
    EXPECT_EQ(d.LargestChannelDifference, 255);
  }
}

TEST(ImageDifference, MalformedImagesFailAndDifferEverywhere) {
  // 4 x 3 pixels with 3 channels need 36 bytes; the malformed ones below are measured against
  // sizes like this, for instance 35 bytes as one too few.
  const TOstrelImage good{4, 3, 3, std::vector<std::uint8_t>(36, 9)};
  struct Case {
    const char* What;
    TOstrelImage Image;
    const char* Says;
  };
  const Case cases[] = {
      {"pixels short of the size", {4, 3, 3, std::vector<std::uint8_t>(35, 9)}, "35 bytes of pixels"},
      {"no pixels at all", {400, 300, 4, {}}, "0 bytes of pixels where 400 x 300 x 4 channels need 480000"},
      {"more pixels than the size", {4, 3, 3, std::vector<std::uint8_t>(48, 9)}, "48 bytes of pixels"},
      {"two channels", {4, 3, 2, std::vector<std::uint8_t>(24, 9)}, "2 channels, not 3 or 4"},
      {"a negative width", {-4, 3, 3, {}}, "a negative size"},
  };
  for (const Case& c : cases) {
    // Each malformed image is tried on both sides, as the two are checked separately and the
    // message must name the right one.
    for (const bool actual : {true, false}) {
      SCOPED_TRACE(std::string(c.What) + (actual ? " as the actual image" : " as the expected image"));
      const TImageDifference d = actual ? DifferenceOf(c.Image, good, 255) : DifferenceOf(good, c.Image, 255);
      EXPECT_FALSE(d.Result.Passed);
      EXPECT_NE(d.Result.Message.find(actual ? "the actual image" : "the expected image"), std::string::npos)
          << d.Result.Message;
      EXPECT_NE(d.Result.Message.find(c.Says), std::string::npos) << d.Result.Message;
      EXPECT_GT(d.Total, 0u);
      // Total above 0 and all of it differing makes the share 100 %, so a caller who looks at the
      // numbers and not at the result cannot take this for a match.
      EXPECT_EQ(d.Differing, d.Total);
      EXPECT_TRUE(d.Picture.Empty());
    }
  }
  OSTREL_EXPECT_OK(DifferenceOf(good, good, 0).Result);
  // Two empty images are well formed, since a size of 0 needs 0 bytes, and so they are not
  // refused.
  OSTREL_EXPECT_OK(DifferenceOf(TOstrelImage{}, TOstrelImage{}, 0).Result);
}

TEST_F(Baselines, TheShareOfDifferingPixelsDecides) {
  WriteBaseline(Image(100, 100, 0));
  TOstrelImage frame = Image(100, 100, 0);
  // 10 of 10000 pixels is exactly the default share of 0.1 %, and the limit itself still passes.
  // The eleventh makes 0.11 % and fails until the limit is raised to 0.0011. The channels are off
  // by 255, so how large a difference is does not count, just how many pixels have one.
  for (int x = 0; x < 10; ++x) frame.Pixel(x, 0)[0] = 255;  // 0.1 % of the pixels
  OSTREL_EXPECT_OK(CompareWithBaseline(frame, "frame", options));
  frame.Pixel(10, 0)[0] = 255;
  EXPECT_FALSE(Passed(CompareWithBaseline(frame, "frame", options)));
  options.MaxDifferingShare = 0.0011;
  OSTREL_EXPECT_OK(CompareWithBaseline(frame, "frame", options));
}

TEST_F(Baselines, BadBaselinesFailWithTheirReason) {
  const TOstrelImage frame = Image(40, 30, 100);
  ASSERT_TRUE(WritePngFile((root / "good.png").string(), frame, {}, true).Ok());
  // The bytes of a valid file, from which the truncated case takes the first half. Its header is
  // intact, so the reader must notice the missing rest.
  std::string png;
  {
    std::ifstream in(root / "good.png", std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), {});
  }
  struct Case {
    const char* What;
    std::function<void(const fs::path&)> Make;  // makes the baseline at the path
    const char* Says;
    // Just a baseline that could be read is copied to the output folder and gets a diff picture;
    // in the other cases there is nothing to show beside the frame.
    bool BaselineCopied;
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, "there is no baseline", false},
      {"not a PNG", [](const fs::path& p) { std::ofstream(p) << "GIF89a, not a PNG"; }, "is not a PNG file", false},
      {"empty", [](const fs::path& p) { std::ofstream{p}; }, "is not a PNG file", false},
      {"truncated", [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << png.substr(0, png.size() / 2); },
       "is truncated", false},
      {"another size",
       [](const fs::path& p) { ASSERT_TRUE(WritePngFile(p.string(), Image(30, 40, 100), {}, true).Ok()); },
       "the frame is 40 x 30, the baseline", true},
      {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "cannot be opened", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path baseline = fs::path(options.BaselineDir) / "frame.png";
    // remove_all and not remove, because the baseline of a case can be a folder. The output goes
    // as well, or files from the case before would satisfy the checks below.
    fs::remove_all(baseline);
    fs::remove_all(root / "out");
    c.Make(baseline);
    // The case of another size swaps 40 x 30 for 30 x 40: as many pixels, all of the same value,
    // so the dimensions alone give the difference away.
    const TTestResult r = CompareWithBaseline(frame, "frame", options);
    EXPECT_FALSE(r.Passed);
    EXPECT_NE(r.Message.find(c.Says), std::string::npos) << r.Message;
    // The frame is kept for every kind of bad baseline, so it can be looked at even where there
    // was nothing to compare it with.
    EXPECT_TRUE(Wrote(".actual.png"));
    EXPECT_EQ(Wrote(".baseline.png"), c.BaselineCopied);
    EXPECT_EQ(Wrote(".diff.png"), c.BaselineCopied);
  }
}

TEST_F(Baselines, UpdateModeWritesTheFrameAsTheBaselineAndSaysSo) {
  setenv("OSTREL_UPDATE_BASELINES", "1", 1);
  fs::remove_all(options.BaselineDir);  // made when missing
  const TOstrelImage frame = Image(20, 10, 7);
  const TTestResult r = CompareWithBaseline(frame, "frame", options);
  OSTREL_ASSERT_OK(r);
  EXPECT_NE(r.Message.find("wrote the frame as the baseline"), std::string::npos) << r.Message;
  // Turned off before the last comparison, which would otherwise write the baseline again and pass
  // without comparing anything.
  unsetenv("OSTREL_UPDATE_BASELINES");
  const TPngReadResult read = ReadPngFile(options.BaselineDir + "/frame.png");
  ASSERT_TRUE(read.Ok());
  EXPECT_EQ(read.Image.Pixels, frame.Pixels);
  OSTREL_EXPECT_OK(CompareWithBaseline(frame, "frame", options));
}

TEST_F(Baselines, RefusesNamesThatAreNotPlainFileNamesAndEmptyFrames) {
  for (const char* name : {"", "../frame", "a/b", ".hidden", "frame name"}) {
    // The name becomes part of the file paths, so one that climbs out of the folder, adds a
    // folder, is empty, starts with a dot or holds a space is refused, even though the frame
    // itself is good.
    const TTestResult r = CompareWithBaseline(Image(4, 4, 0), name, options);
    EXPECT_FALSE(r.Passed) << name;
    EXPECT_NE(r.Message.find("not a usable name"), std::string::npos) << r.Message;
  }
  EXPECT_FALSE(Passed(CompareWithBaseline(TOstrelImage{}, "frame", options)));
  TCompareOptions nowhere;
  // With no folder in the options the comparison turns to this variable. With neither set it must
  // name the variable, so the reader learns what to set.
  unsetenv("OSTREL_BASELINE_DIR");
  const TTestResult r = CompareWithBaseline(Image(4, 4, 0), "frame", nowhere);
  EXPECT_NE(r.Message.find("OSTREL_BASELINE_DIR"), std::string::npos) << r.Message;
}

// A lit sphere-like fan whose light's diffuse colour a test sets: how much
// of a scene change the default tolerance lets through.
class TLitViewer : public TOstrel {
 public:
  explicit TLitViewer(TComponent* Owner) : TOstrel(Owner, {0, 0, 160, 120, "Światło"}) {}
  void DrawScene() override {
    GLUquadric* q = gluNewQuadric();
    gluSphere(q, 1.5, 32, 16);
    gluDeleteQuadric(q);
  }
  // Hands OpenGL the current value of Diffuse. A test that changes the colour has to call
  // SetupLighting afterwards, or the light keeps the old one.
  void SetupSceneLights() override {
    glLightfv(GL_LIGHT0, GL_DIFFUSE, Diffuse);
    glEnable(GL_LIGHT0);
  }
  GLfloat Diffuse[4] = {0.6f, 0.6f, 0.6f, 1};
};

TEST(TestingKitTolerance, AbsorbsALightOneStepOffAndCatchesALargerChange) {
  const fs::path root = fs::temp_directory_path() / "ostrel-kit-tolerance";
  fs::remove_all(root);
  TCompareOptions options;
  options.BaselineDir = (root / "baselines").string();
  options.OutputDir = (root / "out").string();
  TViewerHost host;
  TTestViewer view = host.Create<TLitViewer>(160, 120);
  // The first comparison runs in update mode and stores the frame with a red of 0.6 as the
  // baseline; the ones in the loop then really compare with it.
  setenv("OSTREL_UPDATE_BASELINES", "1", 1);
  OSTREL_ASSERT_OK(view.MatchesBaseline("lit", options));
  unsetenv("OSTREL_UPDATE_BASELINES");
  struct Case {
    float Red;  // the light's red, the baseline's 0.6 plus steps of 1/255
    bool Matches;
  };
  // In steps of 1/255 the baseline's 0.6 is 153. One step up or down, 154 or 152, stays within the
  // tolerance, while 161 changes enough of the sphere by more than the tolerance to fail.
  const Case cases[] = {
      {0.6f, true}, {0.6f + 1 / 255.0f, true}, {0.6f - 1 / 255.0f, true}, {0.6f + 8 / 255.0f, false}, {0.9f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Red);
    TLitViewer* form = view.As<TLitViewer>();
    form->Diffuse[0] = c.Red;
    form->SetupLighting();
    const TTestResult r = view.MatchesBaseline("lit", options);
    EXPECT_EQ(r.Passed, c.Matches) << r.Message;
  }
  fs::remove_all(root);
}

// TypeText: the characters as an input method sends them, cut into events
// between characters, arrive in order as one WM_UNICHAR each, and only
// while the viewer has asked for typed text, as on a display.
class TTypingViewer : public TOstrel {
 public:
  explicit TTypingViewer(TComponent* Owner) : TOstrel(Owner, ScriptResource()) {}
  void DrawScene() override {}
  void WndProc(TMessage& Message) override {
    // WParam of WM_UNICHAR is a whole code point, so a letter such as ż is one entry here although
    // it takes two bytes in the text sent.
    if (Message.Msg == WM_UNICHAR) Typed.push_back(static_cast<char32_t>(Message.WParam));
    TOstrel::WndProc(Message);
  }
  std::u32string Typed;
};

TEST(TestingKitText, TypedTextArrivesCharacterByCharacterWhileTheViewerAsksForIt) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TTypingViewer>(200, 150);
  TTypingViewer* form = viewer.As<TTypingViewer>();
  // Off from the start: the text is not delivered, and the call says so.
  const TTestResult off = viewer.TypeText("abc");
  // The call passes even though nothing was delivered, because text input being off is the
  // viewer's choice; the reason is in the message, which a test may want to print.
  OSTREL_ASSERT_OK(off);
  EXPECT_NE(off.Message.find("text input is off"), std::string::npos) << off.Message;
  EXPECT_EQ(form->Typed, U"");
  SetTextInput(form->Handle(), true);
  // Longer than one event holds, with two-byte letters across the cuts.
  const std::string text = "Zażółć gęślą jaźń, źdźbło łąki i żółw";
  // 37 characters in 54 bytes of UTF-8. A cut made by bytes alone could split a two-byte letter,
  // which would then show up as wrong or extra characters in the comparison.
  OSTREL_ASSERT_OK(viewer.TypeText(text));
  EXPECT_EQ(form->Typed, U"Zażółć gęślą jaźń, źdźbło łąki i żółw");
  OSTREL_ASSERT_OK(viewer.TypeText(""));
  EXPECT_EQ(form->Typed.size(), 37u);
  SetTextInput(form->Handle(), false);
  OSTREL_ASSERT_OK(viewer.TypeText("xyz"));
  EXPECT_EQ(form->Typed.size(), 37u) << "nothing once it is off again";
}

// One window's request keeps typed text on for the application until it
// is withdrawn or the window goes.
TEST(TestingKitText, TypedTextStaysOnWhileAnyWindowAsksAndGoesWithTheWindow) {
  TViewerHost host;
  TTestViewer first = host.Create<TTypingViewer>(200, 150);
  TTestViewer second = host.Create<TTypingViewer>(200, 150);
  SetTextInput(first.Form()->Handle(), true);
  SetTextInput(second.Form()->Handle(), true);
  // The first window withdraws its request while the second still has one. A plain on/off switch
  // shared by both would turn the second's text off here.
  SetTextInput(first.Form()->Handle(), false);
  OSTREL_ASSERT_OK(second.TypeText("ą"));
  EXPECT_EQ(second.As<TTypingViewer>()->Typed, U"ą") << "the second still asks";
  // The second window goes without withdrawing its request, so the request has to end with the
  // window. It is not the main viewer, which is why the host and the first viewer carry on.
  second.Form()->Release();
  host.ProcessMessages();
  ASSERT_FALSE(second.Alive());
  OSTREL_ASSERT_OK(first.TypeText("ę"));
  EXPECT_EQ(first.As<TTypingViewer>()->Typed, U"") << "nobody asks once the second is gone";
}

}  // namespace
