// The testing kit: a viewer hosted as the program would host it, with no
// display, driven by real input and a clock the test advances, its frames
// compared with baselines. Independent of any test framework: each call
// returns a TTestResult (passed or not, with a message); OstrelTestingGTest.h
// turns those into GoogleTest assertions.
//
//   TViewerHost Host;                                  // offscreen, test clock
//   TTestViewer View = Host.Create<TMyViewer>(320, 240);
//   View.Drag(100, 100, 200, 100, 10);                 // a left drag in 10 moves
//   Host.Advance(500);                                 // 500 ms of timer ticks
//   TTestResult R = View.MatchesBaseline("turned");    // <name>.png in the baselines
//
// The environment it reads:
//   OSTREL_TEST_DISPLAY=1     the real display (DISPLAY / WAYLAND_DISPLAY) and
//                             real message boxes instead of SDL's offscreen
//                             driver, to watch a test
//   OSTREL_BASELINE_DIR       where the baselines are (<name>.png)
//   OSTREL_TEST_OUTPUT_DIR    where a failed comparison writes its files
//                             (default: ostrel-test-output in the current folder)
//   OSTREL_UPDATE_BASELINES=1 comparisons write the frames as the new
//                             baselines and pass, saying so on stderr
// ostrel_add_viewer_test (the CMake package) sets all but the first and the
// last, and what the software rasteriser needs for the same pixels on every
// machine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Classes.h"
#include "Forms.h"
#include "Ostrel.h"
#include "OstrelImage.h"

// What a call of the kit came to.
struct TTestResult {
  bool Passed = true;
  std::string Message;  // why it failed; for a pass, what was done (may be empty)

  explicit operator bool() const { return Passed; }
  static TTestResult Pass(std::string Message = {}) { return {true, std::move(Message)}; }
  static TTestResult Fail(std::string Message) { return {false, std::move(Message)}; }
};

// A frame taken from a viewer, or why there is none.
struct TFrameResult {
  TTestResult Result;
  TOstrelImage Image;  // 8-bit RGB, top row first; empty when Result failed
  explicit operator bool() const { return Result.Passed; }
};

enum class TMouseButton { Left, Middle, Right };

// A message box the viewer showed while the host recorded them: it was
// closed at once with OK.
struct TRecordedBox {
  std::string Caption;
  std::string Text;
  unsigned Type = 0;  // MB_* flags
};

// How a frame is compared with its baseline. A pixel differs when any
// channel differs by more than Tolerance; the frame matches when at most
// MaxDifferingShare of its pixels differ. The defaults absorb what another
// Mesa release changes in the software rasteriser's output, not a changed
// scene (the README's "Testing your viewer" gives the measurements).
struct TCompareOptions {
  int Tolerance = 2;
  double MaxDifferingShare = 0.001;
  // Empty: OSTREL_BASELINE_DIR and OSTREL_TEST_OUTPUT_DIR.
  std::string BaselineDir;
  std::string OutputDir;
};

// Compares Image with the baseline <Name>.png (Name: letters, digits, '.',
// '-', '_', not starting with '.'). On a difference, a missing or unreadable
// baseline it fails, and writes to the output folder what there is of
// <Name>.actual.png, <Name>.baseline.png and <Name>.diff.png (the differing
// pixels red over a grey copy of the frame), naming each in the message.
// With OSTREL_UPDATE_BASELINES=1 it writes Image as the baseline instead.
TTestResult CompareWithBaseline(const TOstrelImage& Image, const std::string& Name,
                                const TCompareOptions& Options = {});

// The comparison alone: how many pixels differ beyond Tolerance, and the
// picture of them (red over grey; pixels only one image has count as
// differing). Images of different sizes are compared over the larger one.
struct TImageDifference {
  std::uint64_t Differing = 0;
  std::uint64_t Total = 0;
  int LargestChannelDifference = 0;  // 0-255; 255 where the sizes differ
  TOstrelImage Picture;
};
TImageDifference DifferenceOf(const TOstrelImage& Actual, const TOstrelImage& Expected, int Tolerance);

namespace ostrel_testing_detail {

// What a handle knows about its viewer; shared with the viewer itself,
// which clears Form when it is destroyed.
struct TViewerState {
  TOstrel* Form = nullptr;
  std::string Name;         // its resource's caption
  std::string NotCreated;   // why no viewer was made (empty once one was)
  std::string Action;       // the call running now
  std::string DestroyedBy;  // the call under which the viewer was destroyed
  bool Destroyed = false;
  std::uint32_t Buttons = 0;  // the SDL masks of the buttons held
  int X = 0, Y = 0;           // where the pointer was last
};

// The viewer class T as the host makes it: its client size set before its
// window exists, and its end reported to the handles.
template <class T>
class THosted : public T {
 public:
  template <class... Args>
  THosted(TComponent* Owner, std::shared_ptr<TViewerState> State, int Width, int Height, Args&&... args)
      : T(Owner, std::forward<Args>(args)...), FState(std::move(State)) {
    this->SetClientSize(Width, Height);
  }
  ~THosted() override {
    FState->Form = nullptr;
    FState->Destroyed = true;
    FState->DestroyedBy = FState->Action;
  }

 private:
  std::shared_ptr<TViewerState> FState;
};

}  // namespace ostrel_testing_detail

class TViewerHost;

// A handle to a viewer made by TViewerHost::Create. Every call fails with a
// message, and does nothing else, when there is no viewer behind it: none
// was created (a default handle, or creating it failed), or it has been
// destroyed (Release, its own Escape or close, the host's end).
//
// A call fails when the viewer is gone before it; one that the viewer does
// not survive (Escape, close, a Release from a timer) passes, and the next
// call says under which call it went.
//
// Input goes the way real input goes: SDL events for the viewer's window,
// taken by the platform's loop (Application->ProcessMessages) and
// translated into messages. Positions are in client pixels from the top
// left. Each call pumps the loop until its events are handled; the test
// clock does not move.
class TTestViewer {
 public:
  TTestViewer() = default;

  // Whether the viewer exists; passed, or why not.
  bool Alive() const { return FState && FState->Form; }
  TTestResult Status() const;
  // The viewer, null when it does not exist.
  TOstrel* Form() const { return FState ? FState->Form : nullptr; }
  template <class T>
  T* As() const {
    return dynamic_cast<T*>(Form());
  }

  TTestResult ButtonDown(int X, int Y, TMouseButton Button = TMouseButton::Left);
  TTestResult MoveTo(int X, int Y);
  TTestResult ButtonUp(int X, int Y, TMouseButton Button = TMouseButton::Left);
  // Down and up at one place.
  TTestResult Click(int X, int Y, TMouseButton Button = TMouseButton::Left);
  // Down at (X0, Y0), Steps moves in equal steps (each its own
  // WM_MOUSEMOVE) to (X1, Y1), up there.
  TTestResult Drag(int X0, int Y0, int X1, int Y1, int Steps = 10, TMouseButton Button = TMouseButton::Left);
  // Wheel notches at (X, Y): positive away from the user, negative towards.
  TTestResult Wheel(int X, int Y, int Notches);
  // A key pressed and let go, as a virtual-key code ('A', '7', VK_ESCAPE,
  // VK_F1, VK_OEM_PLUS, VK_NUMPAD0 + 4, ...), with the modifiers in Shift
  // (ssShift, ssCtrl, ssAlt), which are pressed before it and let go after.
  TTestResult Key(WORD VirtualKey, TShiftState Shift = {});
  // Sizes the client area as the window manager would, and waits for the
  // WM_SIZE.
  TTestResult Resize(int Width, int Height);
  // The window's close button.
  TTestResult Close();
  // The host's Advance, failing when this viewer was gone before it.
  TTestResult Advance(unsigned Milliseconds);

  // The frame as drawn now (TOstrel::CaptureFrame).
  TFrameResult Capture();
  // Capture, then CompareWithBaseline.
  TTestResult MatchesBaseline(const std::string& Name, const TCompareOptions& Options = {});

 private:
  friend class TViewerHost;
  TTestViewer(std::shared_ptr<ostrel_testing_detail::TViewerState> State, TViewerHost* Host)
      : FState(std::move(State)), FHost(Host) {}

  // Passed when there is a viewer; marks the call running for a later
  // message. Returns the window's SDL id in WindowId.
  TTestResult Begin(const char* Action, std::uint32_t& WindowId);
  // After the events are handled. A viewer that went under its own input
  // (Escape, Release) did what it was asked: the call passes, the next one
  // says it is gone.
  TTestResult End();
  // Pushes one SDL_Event.
  TTestResult Push(const void* Event);
  TTestResult Button(int X, int Y, TMouseButton Button, bool Down, std::uint32_t WindowId);

  std::shared_ptr<ostrel_testing_detail::TViewerState> FState;
  TViewerHost* FHost = nullptr;
};

// The application as the program runs it, for the viewers of one test.
// Constructing it initialises the application once per process, on SDL's
// offscreen driver (a real Mesa GL context with no display) unless
// OSTREL_TEST_DISPLAY=1; installs the test clock, from which every TTimer
// then fires; and, while offscreen, records message boxes instead of
// showing them. Destroying it destroys the viewers it made and puts the
// real clock and the previous box handler back. One host at a time.
class TViewerHost {
 public:
  TViewerHost();
  ~TViewerHost();
  TViewerHost(const TViewerHost&) = delete;
  TViewerHost& operator=(const TViewerHost&) = delete;

  // Passed, or why the application could not start (every Create then
  // fails with that message).
  const TTestResult& Status() const { return FStatus; }
  // Whether it runs on the offscreen driver.
  bool Offscreen() const;

  // Makes a viewer of class T (a TOstrel; constructed with the host's owner
  // and Args, then its creation chain), its client area Width x Height
  // pixels, and shows it. The handle fails every call when that did not
  // work.
  template <class T, class... Args>
  TTestViewer Create(int Width, int Height, Args&&... args);

  // Moves the test clock on by Milliseconds, deadline by deadline: at each
  // timer deadline on the way the loop runs one round, so every tick falls
  // due and fires in order (1000 ms of a 10 ms timer are 100 ticks), as do
  // the frames the ticks ask for. Never sleeps.
  TTestResult Advance(unsigned Milliseconds);
  // The test clock, in ms.
  std::uint64_t Now() const;
  // One round of the loop at the current time.
  void ProcessMessages();

  // The boxes shown since the host started or the last ClearBoxes, oldest
  // first (recorded only while offscreen).
  const std::vector<TRecordedBox>& Boxes() const;
  void ClearBoxes();

 private:
  TTestViewer Adopt(std::shared_ptr<ostrel_testing_detail::TViewerState> State, TOstrel* Form, int Width,
                    int Height);
  TTestViewer NotCreated(std::string Why);

  TTestResult FStatus;
  std::unique_ptr<TComponent> FOwner;
  bool FRecordsBoxes = false;
  bool FOwnsClock = false;
};

template <class T, class... Args>
TTestViewer TViewerHost::Create(int Width, int Height, Args&&... args) {
  static_assert(std::is_base_of_v<TOstrel, T>, "the kit hosts viewers: classes derived from TOstrel");
  if (!FStatus) return NotCreated(FStatus.Message);
  auto state = std::make_shared<ostrel_testing_detail::TViewerState>();
  state->Action = "Create";
  try {
    T* form = NewForm<ostrel_testing_detail::THosted<T>>(FOwner.get(), state, Width, Height,
                                                          std::forward<Args>(args)...);
    return Adopt(std::move(state), form, Width, Height);
  } catch (const std::exception& E) {
    return NotCreated(std::string("creating the viewer failed: ") + E.what());
  }
}
