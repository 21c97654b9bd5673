// The platform's own message box: its layout as a pure function of the
// text, and the real box window on SDL's offscreen driver, driven by SDL
// events pushed for its window: the keys and the close button closing it,
// timers ticking behind it, input to the forms dropped (also through
// ProcessMessages), a quit request and an exception under it.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Backend.h"
#include "BoxLayout.h"
#include "BoxWindow.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "LoopSupport.h"
#include "OstrelTestForm.h"
#include "TestSupport.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using backend::TBoxRect;

// A box that ignores its closing input costs a test about three seconds here instead of hanging
// the whole run.
constexpr unsigned kLimitMs = 3000;

// ---- Layout -----------------------------------------------------------------

TEST(BoxLayout, SplitLinesKeepsEveryLine) {
  struct Case {
    const char* Text;
    std::vector<std::string> Lines;
  };
  // A text with n line breaks must give n + 1 lines, so "a\n" ends in an empty line and the empty
  // text still gives one line. A carriage return before the break is not part of the line.
  const Case cases[] = {
      {"", {""}},
      {"jeden", {"jeden"}},
      {"a\nb", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\n", {"a", ""}},
      {"\n", {"", ""}},
      {"a\r\nb", {"a", "b"}},
      {"Ostrel 1.1\nzażółć gęślą jaźń\n\nOpenGL, wersja ", {"Ostrel 1.1", "zażółć gęślą jaźń", "", "OpenGL, wersja "}},
  };
  for (const Case& c : cases) EXPECT_EQ(backend::SplitLines(c.Text), c.Lines) << '"' << c.Text << '"';
}

// Round pixel values that let the expected layouts below be worked out by hand. Without an icon
// both its size and its gap are zero, so the text starts at the margin, x = 16, instead of at 16 +
// 32 + 14 = 62.
backend::TBoxMetrics Metrics(bool icon) {
  backend::TBoxMetrics m;
  m.LineHeight = 15;
  m.Margin = 16;
  m.IconSize = icon ? 32 : 0;
  m.IconGap = icon ? 14 : 0;
  m.ButtonGap = 18;
  m.ButtonWidth = 88;
  m.ButtonHeight = 28;
  m.LabelWidth = 20;
  m.LabelPadding = 12;
  m.MinTextWidth = 160;
  return m;
}

TEST(BoxLayout, LinesStackUnderEachOtherRightOfTheIcon) {
  // The list holds one width per line, and 0 stands for an empty line. Four lines of 15 make 60
  // pixels, taller than the 32 of the icon, so the text starts at the top margin and is not
  // centred on the icon.
  const auto layout = backend::LayoutBox({300, 0, 250, 120}, Metrics(true));
  EXPECT_EQ(layout.Icon, (TBoxRect{16, 16, 32, 32}));
  // Without this check the loop below would pass on an empty list.
  ASSERT_EQ(layout.Lines.size(), 4u);
  const int left = 16 + 32 + 14;
  for (std::size_t i = 0; i < layout.Lines.size(); ++i) {
    EXPECT_EQ(layout.Lines[i].X, left) << i;
    EXPECT_EQ(layout.Lines[i].Y, 16 + 15 * static_cast<int>(i)) << "an empty line keeps its height, " << i;
    EXPECT_EQ(layout.Lines[i].H, 15) << i;
  }
  // The numbers are 62 + 300 + 16 = 378 for the width, which puts the 88 wide button at x = (378 -
  // 88) / 2 = 145.
  EXPECT_EQ(layout.Width, left + 300 + 16) << "as wide as the widest line";
  EXPECT_EQ(layout.Button, (TBoxRect{(layout.Width - 88) / 2, 16 + 60 + 18, 88, 28}));
  EXPECT_EQ(layout.Height, 16 + 60 + 18 + 28 + 16);
}

TEST(BoxLayout, SizesFollowTheText) {
  struct Case {
    const char* What;
    std::vector<int> Widths;
    bool Icon;
    int Width, Height;
    TBoxRect Button;
  };
  const Case cases[] = {
      // Narrow text: the least text width; one line centred on the icon.
      {"one short line with icon",
       {40},
       true,
       16 + 46 + 160 + 16,
       16 + 32 + 18 + 28 + 16,
       {(238 - 88) / 2, 66, 88, 28}},
      {"one short line, no icon", {40}, false, 16 + 160 + 16, 16 + 15 + 18 + 28 + 16, {(192 - 88) / 2, 49, 88, 28}},
      {"a wide line", {500}, false, 16 + 500 + 16, 16 + 15 + 18 + 28 + 16, {(532 - 88) / 2, 49, 88, 28}},
      {"three lines", {10, 10, 10}, false, 192, 16 + 45 + 18 + 28 + 16, {52, 79, 88, 28}},
  };
  // The taller of the text block and the icon sets where the button goes. One line of 15 beside
  // the icon counts as 32, giving 16 + 32 + 18 = 66 for the button's top; without the icon it is
  // 16 + 15 + 18 = 49.
  for (const Case& c : cases) {
    const auto layout = backend::LayoutBox(c.Widths, Metrics(c.Icon));
    EXPECT_EQ(layout.Width, c.Width) << c.What;
    EXPECT_EQ(layout.Height, c.Height) << c.What;
    EXPECT_EQ(layout.Button, c.Button) << c.What;
    EXPECT_EQ(layout.Icon.W, c.Icon ? 32 : 0) << c.What;
  }
  // One line shorter than the icon sits on the icon's middle line.
  const auto layout = backend::LayoutBox({40}, Metrics(true));
  // Integer division drops the half pixel: 17 / 2 is 8, so the line starts at y = 24.
  EXPECT_EQ(layout.Lines[0].Y, 16 + (32 - 15) / 2);
}

TEST(BoxLayout, TheButtonFitsItsLabelAndTheBoxItsButton) {
  auto m = Metrics(false);
  m.LabelWidth = 300;
  // With no least text width and a line of 10 pixels, the button alone can decide how wide the box
  // is. Its label needs 300 + 24 = 324 pixels, more than the usual 88, and the margins bring the
  // box to 356.
  m.MinTextWidth = 0;
  const auto layout = backend::LayoutBox({10}, m);
  EXPECT_EQ(layout.Button.W, 300 + 2 * 12);
  EXPECT_EQ(layout.Width, 324 + 2 * 16);
  EXPECT_EQ(layout.Button.X, 16);
}

TEST(BoxLayout, MetricsScaleWithTheDrawable) {
  const auto one = backend::BoxMetrics(15, 20, true, 1.0);
  // The test doubles the text sizes together with the scale, here and in the line widths below, so
  // the whole layout has to come out exactly twice as large. A pixel constant left unscaled would
  // break one of the equalities.
  const auto two = backend::BoxMetrics(30, 40, true, 2.0);
  EXPECT_EQ(two.Margin, 2 * one.Margin);
  EXPECT_EQ(two.IconSize, 2 * one.IconSize);
  EXPECT_EQ(two.ButtonWidth, 2 * one.ButtonWidth);
  EXPECT_EQ(two.ButtonHeight, 2 * one.ButtonHeight);
  EXPECT_EQ(backend::BoxMetrics(15, 20, false, 1.0).IconSize, 0);
  const auto l1 = backend::LayoutBox({100, 0, 80}, one);
  const auto l2 = backend::LayoutBox({200, 0, 160}, two);
  EXPECT_EQ(l2.Width, 2 * l1.Width);
  EXPECT_EQ(l2.Height, 2 * l1.Height);
}

// ---- The real box -------------------------------------------------------------

// Shows the real box window instead of the test main's recorder, for the
// scope's life.
struct TRealBoxes {
  TRealBoxes() { SetMessageBoxHandler(backend::ShowBoxWindow); }
  // This goes back to the recorder, not to whatever handler was set before. Scopes therefore do
  // not nest: once an inner one ends, the outer one no longer shows real boxes.
  ~TRealBoxes() { RecordMessageBoxes(); }
  // A copy would switch back to the recorder when it was destroyed, while the first object was
  // still in use.
  TRealBoxes(const TRealBoxes&) = delete;
  TRealBoxes& operator=(const TRealBoxes&) = delete;
};

SDL_Event Key(Uint32 id, SDL_Keycode sym, SDL_Scancode scancode, Uint32 type = SDL_KEYDOWN) {
  return KeyEvent(id, sym, scancode, type);
}

SDL_Event Button(Uint32 id, Uint32 type, SDL_Point at) { return LeftButtonEvent(id, type, at.x, at.y); }

// SDL returns 1 for a queued event, 0 for one dropped by a filter and a negative number on error,
// so a filtered event fails the test too. The fatal assertion leaves this helper only; the calling
// code runs on.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

// What happened while a box was shown by ShowDriven.
struct TBoxRun {
  // Zero means that no tick saw an open box, since SDL numbers its windows from 1.
  Uint32 Id = 0;      // the box's window
  std::string Title;  // its title, read while open
  int Width = 0;      // its size, read while open
  int Height = 0;
  int TicksWhileOpen = 0;  // of the driver's timer
  bool ClosedByWatchdog = false;
  // The starting value differs from IDOK, so a run without an answer cannot pass for a confirmed
  // box.
  int Result = 0;
};

// Shows a real box with MessageBox and, from a 5 ms timer while it is
// open, calls drive(run, tick) on every tick until the box is gone. A box
// still open after the limit is closed by a pushed close event, and
// reported.
TBoxRun ShowDriven(const std::function<void(TBoxRun&, int tick)>& drive, HWND owner = nullptr,
                   const std::string& text = "Ostrel 1.1\nzażółć gęślą jaźń\n\nOpenGL, wersja 4.5",
                   UINT type = MB_OK | MB_ICONINFORMATION) {
  const TRealBoxes real;
  TBoxRun run;
  const auto end = Clock::now() + std::chrono::milliseconds(kLimitMs);
  // MessageBox blocks until the box closes, so the input has to come from a timer that runs inside
  // the box's own loop. The timer is declared after the objects its callback refers to and is
  // therefore destroyed before them.
  TCountingTimer driver(5, [&] {
    const Uint32 id = backend::OpenBoxWindowId();
    // Ticks that come before the box opens or after it closes are skipped and not counted, so
    // drive runs only with an open box.
    if (id == 0) return;
    // Title and size are read on the first tick that finds the box, before drive can close it;
    // after MessageBox returns the window is gone.
    if (run.Id == 0) {
      run.Id = id;
      SDL_Window* w = SDL_GetWindowFromID(id);
      run.Title = SDL_GetWindowTitle(w);
      SDL_GetWindowSize(w, &run.Width, &run.Height);
    }
    ++run.TicksWhileOpen;
    // The limit is tested before drive is called. Once it has passed, each tick pushes just the
    // close event, and the test's own input no longer mixes with it.
    if (Clock::now() > end) {
      run.ClosedByWatchdog = true;
      Push(WindowEvent(id, SDL_WINDOWEVENT_CLOSE));
      return;
    }
    drive(run, run.TicksWhileOpen);
  });
  run.Result = MessageBox(owner, text, "TOstrel", type);
  return run;
}

// After the box: no box is open and its window is gone.
void ExpectBoxGone(const TBoxRun& run, const char* what) {
  // This check gives the last one its meaning: looking up window 0 yields null as well, so a box
  // that never opened would otherwise count as properly closed.
  EXPECT_NE(run.Id, 0u) << what << ": the box never opened";
  EXPECT_EQ(backend::OpenBoxWindowId(), 0u) << what;
  EXPECT_EQ(SDL_GetWindowFromID(run.Id), nullptr) << what << ": the box's window is still there";
}

TEST(MessageBoxWindow, TheOffscreenDriverShowsTheRealBox) {
  // A box without a font throws EBoxUnavailable, as a later test shows. Stopping here names the
  // cause in plain words.
  ASSERT_FALSE(backend::BoxFontPath().empty()) << "DejaVu Sans is not installed";
  const TBoxRun run = ShowDriven([](TBoxRun& r, int) { Push(Key(r.Id, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)); });
  EXPECT_EQ(run.Result, IDOK);
  EXPECT_EQ(run.Title, "TOstrel");
  EXPECT_FALSE(run.ClosedByWatchdog);
  ExpectBoxGone(run, "Escape");
}

TEST(MessageBoxWindow, KeysAndTheCloseButtonCloseIt) {
  struct Case {
    const char* What;
    // The events are built by a function and not stored in the table, because the window's id and
    // the button's place are known only while the box is open.
    std::vector<SDL_Event> (*Events)(Uint32 id);
  };
  const Case cases[] = {
      {"Return", [](Uint32 id) { return std::vector{Key(id, SDLK_RETURN, SDL_SCANCODE_RETURN)}; }},
      {"keypad Enter", [](Uint32 id) { return std::vector{Key(id, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER)}; }},
      {"Space", [](Uint32 id) { return std::vector{Key(id, SDLK_SPACE, SDL_SCANCODE_SPACE)}; }},
      {"Escape", [](Uint32 id) { return std::vector{Key(id, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)}; }},
      {"the window's close button", [](Uint32 id) { return std::vector{WindowEvent(id, SDL_WINDOWEVENT_CLOSE)}; }},
      {"a click on OK",
       [](Uint32 id) {
         const SDL_Point at = backend::OpenBoxButtonCentre();
         return std::vector{Button(id, SDL_MOUSEBUTTONDOWN, at), Button(id, SDL_MOUSEBUTTONUP, at)};
       }},
  };
  for (const Case& c : cases) {
    const TBoxRun run = ShowDriven([&](TBoxRun& r, int tick) {
      // The events are pushed once, on the first tick. If they do not close the box, nothing else
      // does until the watchdog steps in and the case fails.
      if (tick == 1)
        for (const SDL_Event& e : c.Events(r.Id)) Push(e);
    });
    EXPECT_EQ(run.Result, IDOK) << c.What;
    EXPECT_FALSE(run.ClosedByWatchdog) << c.What << " did not close the box";
    ExpectBoxGone(run, c.What);
  }
}

TEST(MessageBoxWindow, OtherInputLeavesItOpen) {
  // Each of these first, then (some ticks later) Escape; the box must still
  // be open for the Escape.
  struct Case {
    const char* What;
    std::vector<SDL_Event> (*Events)(Uint32 id);
  };
  const Case cases[] = {
      {"the key A", [](Uint32 id) { return std::vector{Key(id, SDLK_a, SDL_SCANCODE_A)}; }},
      {"a click beside OK",
       [](Uint32 id) {
         return std::vector{Button(id, SDL_MOUSEBUTTONDOWN, {2, 2}), Button(id, SDL_MOUSEBUTTONUP, {2, 2})};
       }},
      {"a press on OK released beside it",
       [](Uint32 id) {
         // A click needs both halves on the button: the press alone must not close the box, nor
         // may a release that lands elsewhere.
         return std::vector{Button(id, SDL_MOUSEBUTTONDOWN, backend::OpenBoxButtonCentre()),
                            Button(id, SDL_MOUSEBUTTONUP, {2, 2})};
       }},
      {"a key up of Return",
       [](Uint32 id) { return std::vector{Key(id, SDLK_RETURN, SDL_SCANCODE_RETURN, SDL_KEYUP)}; }},
  };
  for (const Case& c : cases) {
    // This stays false if the box closes before its fifth tick, because drive is not called for a
    // closed box.
    bool openForEscape = false;
    const TBoxRun run = ShowDriven([&](TBoxRun& r, int tick) {
      if (tick == 1)
        for (const SDL_Event& e : c.Events(r.Id)) Push(e);
      // The input pushed on tick 1 gets four timer intervals, about 20 ms, to take effect before
      // Escape follows.
      if (tick == 5) {
        openForEscape = true;
        Push(Key(r.Id, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
      }
    });
    EXPECT_TRUE(openForEscape) << c.What << " closed the box";
    EXPECT_FALSE(run.ClosedByWatchdog) << c.What;
    ExpectBoxGone(run, c.What);
  }
}

TEST(MessageBoxWindow, ItIsSizedToItsText) {
  // Closing on the first tick is early enough, since ShowDriven stores the size before it calls
  // this.
  auto closeAtOnce = [](TBoxRun& r, int) { Push(Key(r.Id, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)); };
  // No icon, so that the height counts lines only.
  const TBoxRun shortText = ShowDriven(closeAtOnce, nullptr, "Tak", MB_OK);
  const TBoxRun longLine = ShowDriven(closeAtOnce, nullptr, "Tak\n" + std::string(120, 'x'), MB_OK);
  const TBoxRun manyLines = ShowDriven(closeAtOnce, nullptr, "Tak\n\n\n\n\n\n\n\nNie", MB_OK);
  EXPECT_GT(longLine.Width, shortText.Width + 500);
  // Eight line breaks make nine lines, so manyLines is eight line heights taller than shortText.
  // An eighth of that difference is one line height, which is what the second line of longLine
  // must add.
  EXPECT_EQ(longLine.Height, shortText.Height + (manyLines.Height - shortText.Height) / 8);
  EXPECT_GT(manyLines.Height, shortText.Height);
  EXPECT_EQ(manyLines.Width, shortText.Width);
}

TEST(MessageBoxWindow, TimersTickBehindIt) {
  TCountingTimer behind(5, [] {});
  // The value -1 means the box has not been seen yet. The count is taken at the first tick under
  // the box, so that earlier ticks of the other timer do not help to pass.
  int ticksAtOpen = -1;
  const TBoxRun run = ShowDriven([&](TBoxRun& r, int) {
    if (ticksAtOpen < 0) ticksAtOpen = behind.Ticks;
    // If the other timer stood at 2 when the box opened, Return is pushed once it reaches 5.
    // Should it stand still, Return is never pushed and the watchdog ends the run.
    if (behind.Ticks >= ticksAtOpen + 3) Push(Key(r.Id, SDLK_RETURN, SDL_SCANCODE_RETURN));
  });
  EXPECT_FALSE(run.ClosedByWatchdog) << "the timer behind the box stopped";
  ExpectBoxGone(run, "after the ticks");
}

// A form that records the messages it gets.
class TRecordingForm : public TForm {
 public:
  explicit TRecordingForm(TComponent* AOwner) : TForm(AOwner, TestFormResource()) {}
  std::vector<UINT> Received;
  void WndProc(TMessage& Message) override {
    // Noted before the base class handles it, so messages sent during that handling come later in
    // the list.
    Received.push_back(Message.Msg);
    TForm::WndProc(Message);
  }
  int Count(UINT msg) const { return static_cast<int>(std::count(Received.begin(), Received.end(), msg)); }
  Uint32 WindowId() { return SDL_GetWindowID(Handle()->Window); }
};

TEST(MessageBoxWindow, InputToTheFormsIsDroppedAlsoThroughProcessMessages) {
  auto form = std::unique_ptr<TRecordingForm>(NewForm<TRecordingForm>(nullptr));
  const Uint32 formId = form->WindowId();
  // Cleared once the window exists, so that the messages from building the form are not counted.
  form->Received.clear();
  bool paintedUnderBox = false;
  const TBoxRun run = ShowDriven(
      [&](TBoxRun& r, int tick) {
        if (tick != 1) return;
        // A handler that pumps the queue itself, as a long job might.
        Push(Key(formId, SDLK_a, SDL_SCANCODE_A));
        Push(Button(formId, SDL_MOUSEBUTTONDOWN, {5, 5}));
        Push(WindowEvent(formId, SDL_WINDOWEVENT_CLOSE));
        // The expose event goes in last. SDL's queue is first in, first out, so the key, the click
        // and the close request pushed before it are taken off the queue ahead of it.
        Push(WindowEvent(formId, SDL_WINDOWEVENT_EXPOSED));
        // The pump is bounded, so a paint that does not arrive fails the test instead of blocking
        // the timer callback for good.
        for (int i = 0; i < 50 && !paintedUnderBox; ++i) {
          Application->ProcessMessages();
          paintedUnderBox = form->Count(WM_PAINT) > 0;
        }
        Push(Key(r.Id, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
      },
      form->Handle());
  EXPECT_TRUE(paintedUnderBox) << "paint reaches the form under the box";
  EXPECT_EQ(form->Count(WM_KEYDOWN), 0);
  EXPECT_EQ(form->Count(WM_LBUTTONDOWN), 0);
  EXPECT_EQ(form->Count(WM_CLOSE), 0);
  ExpectBoxGone(run, "Escape after ProcessMessages");

  // Once the box is closed, ProcessMessages lets input through again.
  form->Received.clear();
  Push(Key(formId, SDLK_b, SDL_SCANCODE_B));
  for (int i = 0; i < 50 && form->Count(WM_KEYDOWN) == 0; ++i) Application->ProcessMessages();
  EXPECT_EQ(form->Count(WM_KEYDOWN), 1);
}

TEST(MessageBoxWindow, StaleKeysAfterItClosesDoNotReachTheOwner) {
  auto form = std::unique_ptr<TRecordingForm>(NewForm<TRecordingForm>(nullptr));
  const Uint32 formId = form->WindowId();
  // These are the two events that Alt+F4 brings to a window: the key itself and then the request
  // to close.
  ShowDriven([](TBoxRun& r,
                int) { Push(Key(r.Id, SDLK_F4, SDL_SCANCODE_F4)), Push(WindowEvent(r.Id, SDL_WINDOWEVENT_CLOSE)); },
             form->Handle());
  form->Received.clear();
  // What the window system sends as the focus comes back: the Alt of
  // Alt+F4 still held, an auto-repeat; then the user's next key.
  SDL_Event alt = Key(formId, SDLK_LALT, SDL_SCANCODE_LALT);
  SDL_Event repeat = Key(formId, SDLK_RETURN, SDL_SCANCODE_RETURN);
  // Marks the key as an auto-repeat, as for a Return still held from the box. A fresh Return would
  // have to reach the form.
  repeat.key.repeat = 1;
  Push(WindowEvent(formId, SDL_WINDOWEVENT_FOCUS_GAINED));
  Push(repeat);
  Push(alt);
  Push(Key(formId, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
  // Escape stands last in the queue, and its WM_KEYDOWN is the one this loop waits for.
  for (int i = 0; i < 50 && form->Count(WM_KEYDOWN) == 0; ++i) Application->ProcessMessages();
  EXPECT_EQ(form->Count(WM_SYSKEYDOWN), 0) << "the stale Alt";
  EXPECT_EQ(form->Count(WM_KEYDOWN), 1) << "only Escape";
  EXPECT_EQ(SDL_GetModState() & KMOD_ALT, 0) << "Alt is not left held";

  // Later modifiers are the user's own.
  form->Received.clear();
  // Dropping held modifiers ends with the first fresh key. After Escape has arrived, a press of
  // Shift must come through as an ordinary key message.
  Push(Key(formId, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT));
  for (int i = 0; i < 50 && form->Count(WM_KEYDOWN) == 0; ++i) Application->ProcessMessages();
  EXPECT_EQ(form->Count(WM_KEYDOWN), 1);
}

TEST(MessageBoxWindow, AnExceptionUnderItClosesItAndReachesTheCaller) {
  TBoxRun run;
  bool thrown = false;
  TCountingTimer thrower(5, [&] {
    if (backend::OpenBoxWindowId() == 0 || thrown) return;
    run.Id = backend::OpenBoxWindowId();
    // Set before the throw, because the timer stays enabled and would throw again at a later tick,
    // outside the try block.
    thrown = true;
    throw std::runtime_error("z procedury zegara");
  });
  const TRealBoxes real;
  try {
    MessageBox(nullptr, "Ostrel", "TOstrel", MB_OK | MB_ICONINFORMATION);
    ADD_FAILURE() << "MessageBox returned";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "z procedury zegara");
  }
  thrower.Timer->SetEnabled(false);
  ExpectBoxGone(run, "the exception");
  // The exception must also undo the modal state, or input to the forms would stay blocked after
  // the box has gone.
  EXPECT_FALSE(backend::Modal());
}

TEST(MessageBoxWindow, TheFormsContextDrawsUnderAndAfterIt) {
  auto form = MakeForm();
  // Colours keep red in the lowest byte, as a Windows COLORREF does, so 0x0000FF is red and
  // 0xFF0000 blue.
  form->SetKolorTla(0x0000FF);  // red
  auto redFrame = [&] {
    form->RenderFrame();
    // The pixel comes from the context that is current, so red shows that the frame was drawn in
    // this form's context even with a box open.
    return Near(ReadPixel(5, 5), Rgb{255, 0, 0});
  };
  ASSERT_TRUE(redFrame());
  bool redUnderBox = false;
  ShowDriven(
      [&](TBoxRun& r, int) {
        redUnderBox = redFrame();
        Push(Key(r.Id, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
      },
      form->Handle());
  EXPECT_TRUE(redUnderBox);
  EXPECT_TRUE(redFrame()) << "after the box";
}

// A quit request ends the application for good: in a child process.
[[noreturn]] void QuitUnderTheBox() {
  // The exit code tells the parent process what went wrong: 2 for a box closed by the watchdog, 3
  // for an application not marked as ended, 4 for a box or window left over.
  const TBoxRun run = ShowDriven([](TBoxRun&, int) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  if (run.ClosedByWatchdog) std::_Exit(2);
  if (!Application->Terminated()) std::_Exit(3);
  if (backend::OpenBoxWindowId() != 0 || SDL_GetWindowFromID(run.Id)) std::_Exit(4);
  Application->Run();  // returns at once
  std::_Exit(0);
}

TEST(MessageBoxWindowDeathTest, AQuitRequestClosesItAndEndsTheApplication) {
  // In this style the child starts the test program afresh instead of continuing from a fork, so
  // it sets up its own SDL state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(QuitUnderTheBox(), testing::ExitedWithCode(0), "");
}

// The id the next SDL window gets: ids are handed out in order.
Uint32 NextWindowId() {
  // The probe itself uses up an id, so two calls in a row give consecutive numbers.
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
  const Uint32 id = SDL_GetWindowID(probe);
  SDL_DestroyWindow(probe);
  return id;
}

TEST(MessageBoxWindow, ABoxThatFailsAfterItsWindowLeavesNothingBehind) {
  const TRealBoxes real;
  const Uint32 before = NextWindowId();
  backend::FailNextBoxAfterItsWindow();
  EXPECT_THROW(MessageBox(nullptr, "tekst", "TOstrel", MB_OK | MB_ICONERROR), backend::EBoxUnavailable);
  const Uint32 after = NextWindowId();
  // If the first probe was 7 and no window came between, the second is 8. A box window takes 8 and
  // moves the second probe to 9, and the loop then looks up 8.
  ASSERT_GT(after, before + 1) << "the box made no window before it failed";
  for (Uint32 id = before + 1; id < after; ++id)
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr) << "window " << id << " outlived the failed box";
  EXPECT_EQ(backend::OpenBoxWindowId(), 0u);
  // SDL2_ttf counts its initialisations, so zero means that the failed box gave back the one it
  // had made.
  EXPECT_EQ(TTF_WasInit(), 0) << "SDL2_ttf is still initialised";
  // The next box is whole again.
  const TBoxRun run = ShowDriven([](TBoxRun& r, int) { Push(Key(r.Id, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)); });
  ExpectBoxGone(run, "the box after the failed one");
}

TEST(MessageBoxWindow, TheFontIsLookedUpOnceFoundOrNot) {
  const std::string real = backend::BoxFontPath();
  ASSERT_FALSE(real.empty()) << "DejaVu Sans is not installed";
  struct Case {
    const char* What;
    std::string Answer;
  };
  // The empty answer is tried as well: a failed search has to be remembered like a successful one,
  // not repeated for each box.
  for (const Case& c : {Case{"found", real}, Case{"not found", ""}}) {
    SCOPED_TRACE(c.What);
    int lookups = 0;
    backend::SetBoxFontLookup([&] {
      ++lookups;
      return c.Answer;
    });
    for (int box = 0; box < 2; ++box) {
      if (c.Answer.empty()) {
        const TRealBoxes boxes;
        EXPECT_THROW(MessageBox(nullptr, "tekst", "TOstrel", MB_OK), backend::EBoxUnavailable);
      } else {
        ExpectBoxGone(ShowDriven([](TBoxRun& r, int) { Push(Key(r.Id, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)); }),
                      "a box in the found font");
      }
    }
    EXPECT_EQ(lookups, 1);
  }
  // The counting function refers to variables of the loop above, which no longer exist, so it must
  // not stay installed for later tests.
  backend::SetBoxFontLookup({});
}

TEST(MessageBoxWindow, TheRecordingSeamStillReplacesIt) {
  ClearRecordedBoxes();
  // No TRealBoxes is alive here, so the recorder answers at once and no window opens.
  EXPECT_EQ(MessageBox(nullptr, "tekst", "TOstrel", MB_OK), IDOK);
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "tekst");
  EXPECT_EQ(backend::OpenBoxWindowId(), 0u);
  ClearRecordedBoxes();
}

}  // namespace
