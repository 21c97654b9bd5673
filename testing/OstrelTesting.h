/// \file
/// The testing kit: a viewer hosted as the program would host it, with no
/// display, driven by real input and a clock the test advances, its frames
/// compared with baselines. Independent of any test framework: each call
/// returns a TTestResult (passed or not, with a message); OstrelTestingGTest.h
/// turns those into GoogleTest assertions.
///
/// \code
///   TViewerHost Host;                                  // offscreen, test clock
///   TTestViewer View = Host.Create<TMyViewer>(320, 240);
///   View.Drag(100, 100, 200, 100, 10);                 // a left drag in 10 moves
///   Host.Advance(500);                                 // 500 ms of timer ticks
///   TTestResult R = View.MatchesBaseline("turned");    // <name>.png in the baselines
/// \endcode
///
/// The environment it reads:
///
///     OSTREL_TEST_DISPLAY=1     the real display (DISPLAY / WAYLAND_DISPLAY) and
///                               real message boxes instead of SDL's offscreen
///                               driver, to watch a test
///     OSTREL_BASELINE_DIR       where the baselines are (<name>.png)
///     OSTREL_TEST_OUTPUT_DIR    where a failed comparison writes its files
///                               (default: ostrel-test-output in the current folder)
///     OSTREL_UPDATE_BASELINES=1 comparisons write the frames as the new
///                               baselines and pass, saying so on stderr
///
/// ostrel_add_viewer_test (the CMake package) sets all but the first and the
/// last, and what the software rasteriser needs for the same pixels on every
/// machine.
///
/// Everything here runs on the user-interface thread: the one on which the
/// first host started the application.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Classes.h"
#include "Forms.h"
#include "Ostrel.h"
#include "OstrelImage.h"

/// What a call of the kit came to.
struct TTestResult {
  bool Passed = true;   ///< whether the call did what it was asked
  std::string Message;  ///< why it failed; for a pass, what was done (may be empty)

  /// Whether it passed.
  /// \return Passed
  explicit operator bool() const { return Passed; }
  /// A pass.
  /// \param Message what was done, or nothing
  /// \return a passed result
  static TTestResult Pass(std::string Message = {}) { return {true, std::move(Message)}; }
  /// A failure.
  /// \param Message why it failed, for the test's output
  /// \return a failed result
  static TTestResult Fail(std::string Message) { return {false, std::move(Message)}; }
};

/// A frame taken from a viewer, or why there is none.
struct TFrameResult {
  TTestResult Result;  ///< passed, or why there is no frame
  TOstrelImage Image;  ///< 8-bit RGB, top row first; empty when Result failed
  /// Whether there is a frame.
  /// \return Result.Passed
  explicit operator bool() const { return Result.Passed; }
};

/// The mouse button a call of TTestViewer presses: left, middle or right.
enum class TMouseButton { Left, Middle, Right };

/// A message box the viewer showed while the host recorded them: it was
/// closed at once with OK (MessageBox returned IDOK).
struct TRecordedBox {
  std::string Caption;  ///< the box's caption (UTF-8)
  std::string Text;     ///< its text (UTF-8)
  unsigned Type = 0;    ///< the MB_* flags it was shown with
};

/// How a frame is compared with its baseline. A pixel differs when any
/// channel differs by more than Tolerance; the frame matches when at most
/// MaxDifferingShare of its pixels differ. The defaults absorb what another
/// Mesa release changes in the software rasteriser's output, not a changed
/// scene (the README's "Testing your viewer" gives the measurements).
struct TCompareOptions {
  int Tolerance = 2;                 ///< the channel difference still alike, 0 to 255
  double MaxDifferingShare = 0.001;  ///< the share of pixels allowed to differ, 0 to 1
  std::string BaselineDir;           ///< the baselines' folder; empty: OSTREL_BASELINE_DIR
  /// Where a failed comparison writes its files; empty: OSTREL_TEST_OUTPUT_DIR,
  /// or ostrel-test-output in the current folder when that is not set.
  std::string OutputDir;
};

/// Compares Image with the baseline `<Name>.png` in the baseline folder. On a
/// difference, a frame of another size, a missing or unreadable baseline it
/// fails, and writes to the output folder (created if need be) what there
/// is of `<Name>.actual.png`, `<Name>.baseline.png` and `<Name>.diff.png` (the
/// differing pixels red over a grey copy of the frame), naming each in the
/// message; a pass removes those an earlier failure left. With
/// OSTREL_UPDATE_BASELINES=1 it writes Image as the baseline instead
/// (replacing it) and passes, saying so on stderr.
/// \param Image the frame, 8-bit RGB or RGBA
/// \param Name the baseline's name: letters, digits, '.', '-', '_', not
///        starting with '.' (a file name, never a path)
/// \param Options the tolerance, the share and the folders
/// \return passed with what it matched; failed, with why and the files
///         written, also for a name that is not usable, an empty or
///         malformed Image, or no baseline folder (neither Options nor
///         OSTREL_BASELINE_DIR gives one)
TTestResult CompareWithBaseline(const TOstrelImage& Image, const std::string& Name,
                                const TCompareOptions& Options = {});

/// The comparison alone: how many pixels differ beyond Tolerance, and the
/// picture of them (red over grey; pixels only one image has count as
/// differing). Images of different sizes are compared over the larger one.
struct TImageDifference {
  /// Passed when both images could be compared; failed, saying which and
  /// why, when one is malformed (a negative size, channels other than 3 or
  /// 4, or a pixel array of another length than width x height x
  /// channels). A malformed image differs everywhere: Differing is Total
  /// then, and Picture is empty.
  TTestResult Result;
  std::uint64_t Differing = 0;       ///< the pixels differing beyond the tolerance
  std::uint64_t Total = 0;           ///< the pixels compared: the larger width x the larger height
  int LargestChannelDifference = 0;  ///< 0-255; 255 where the sizes differ
  /// 8-bit RGB at the compared size: the differing pixels red, the others a
  /// dimmed grey of the frame; empty when both images are.
  TOstrelImage Picture;
};
/// Compares two pictures pixel by pixel (see TImageDifference), after
/// checking each image's pixel array against its size.
/// \param Actual the frame, 8-bit RGB or RGBA
/// \param Expected the baseline, likewise
/// \param Tolerance the channel difference still alike (TCompareOptions)
/// \return the counts and the picture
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
  std::string Gone;         // why the host destroyed it, where it did
  bool Destroyed = false;
  bool Main = false;     // it stands for the program's main form
  unsigned Buttons = 0;  // the buttons held (backend::PointerButtonBit)
  TShiftState Held;      // the modifier keys held by the call running
  int X = 0, Y = 0;      // where the pointer was last
  bool Placed = false;   // whether a call has put the pointer anywhere yet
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

/// A handle to a viewer made by TViewerHost::Create. Every call fails with a
/// message, and does nothing else, when there is no viewer behind it: none
/// was created (a default handle, or creating it failed), or it has been
/// destroyed (see below).
///
/// Escape, Close and the close button do what they do in the program. The
/// first viewer of a host stands for the program's main form: closing it
/// ends the program's loop, and the host then destroys every viewer it
/// made, as the program's end does. Closing any other viewer hides it
/// (Visible is then false): it stays, takes calls, and its form's Show
/// brings it back.
/// A viewer is also destroyed by its own Release, by a quit request (the
/// main viewer's destruction posts one), by the host's end, and by
/// Application->Finalize.
///
/// A call fails when the viewer is gone before it; one that the viewer does
/// not survive (Escape, close, a Release from a timer) passes, and the next
/// call says under which call it went, and why.
///
/// Input goes the way real input goes: SDL events for the viewer's window,
/// taken by the platform's loop (Application->ProcessMessages) and
/// translated into messages. Positions are in client pixels from the top
/// left, sent as given (not clamped to the client area). The pointer calls
/// take the modifier keys held in Shift (TShiftStateItem::ssShift, ssCtrl,
/// ssAlt; the set's other items are ignored) as a user holds them: their
/// keys go down before the call's first event and come up after its last,
/// and the pointer messages between carry them (MK_SHIFT, MK_CONTROL), so
/// that Shift+click picks. Each call pumps the loop until its events are
/// handled; the test clock does not move.
class TTestViewer {
 public:
  /// A handle with no viewer: every call fails.
  TTestViewer() = default;

  /// Whether the viewer exists.
  /// \return false before it was created and once it is destroyed
  bool Alive() const { return FState && FState->Form; }
  /// Whether the viewer exists and its window is shown.
  /// \return false once it is destroyed, and while it is hidden (closed,
  ///         when it does not stand for the main form); a minimised viewer
  ///         is visible
  bool Visible() const;
  /// Whether the viewer stands for the program's main form.
  /// \return true for the host's first viewer (see the class's description)
  bool Main() const { return FState && FState->Main; }
  /// Whether the viewer exists, or why not.
  /// \return passed; or failed, saying that no viewer was created (and why)
  ///         or that it was destroyed and under which call
  TTestResult Check() const;
  /// The viewer, for its properties and state.
  /// \return the viewer, null when it does not exist
  TOstrel* Form() const { return FState ? FState->Form : nullptr; }
  /// The viewer as its own class.
  /// \tparam T the viewer's class, or one of its bases
  /// \return the viewer, null when it does not exist or is no T
  template <class T>
  T* As() const {
    return dynamic_cast<T*>(Form());
  }

  /// Presses a mouse button at a place.
  /// \param X the column, in client pixels
  /// \param Y the row, in client pixels
  /// \param Button the button, held until ButtonUp
  /// \param Shift the modifier keys held for the press
  /// \return passed, or why not
  TTestResult ButtonDown(int X, int Y, TMouseButton Button = TMouseButton::Left, TShiftState Shift = {});
  /// Moves the pointer to a place in one move (one WM_MOUSEMOVE), with the
  /// buttons ButtonDown holds.
  /// \param X the column, in client pixels
  /// \param Y the row, in client pixels
  /// \return passed, or why not
  TTestResult MoveTo(int X, int Y);
  /// Lets a mouse button go at a place.
  /// \param X the column, in client pixels
  /// \param Y the row, in client pixels
  /// \param Button the button
  /// \param Shift the modifier keys held for the release
  /// \return passed, or why not
  TTestResult ButtonUp(int X, int Y, TMouseButton Button = TMouseButton::Left, TShiftState Shift = {});
  /// Down and up at one place.
  /// \param X the column, in client pixels
  /// \param Y the row, in client pixels
  /// \param Button the button
  /// \param Shift the modifier keys held from before the press to after the
  ///        release (TShiftStateItem::ssShift: a pick)
  /// \return passed, or why not
  TTestResult Click(int X, int Y, TMouseButton Button = TMouseButton::Left, TShiftState Shift = {});
  /// Moves to (X0, Y0), presses there, makes Steps moves in equal steps
  /// (each its own WM_MOUSEMOVE) to (X1, Y1), and lets go there.
  /// \param X0 the start's column, in client pixels
  /// \param Y0 the start's row
  /// \param X1 the end's column
  /// \param Y1 the end's row
  /// \param Steps how many moves, at least 1
  /// \param Button the button held
  /// \param Shift the modifier keys held from before the first move to
  ///        after the release
  /// \return passed, or why not; Steps below 1 fails and sends nothing
  TTestResult Drag(int X0, int Y0, int X1, int Y1, int Steps = 10, TMouseButton Button = TMouseButton::Left,
                   TShiftState Shift = {});
  /// Turns the wheel at a place, as a wheel turns where the pointer is: the
  /// pointer first moves there (one WM_MOUSEMOVE, with the buttons held)
  /// unless it is there already, then one event a notch.
  /// \param X the column, in client pixels
  /// \param Y the row, in client pixels
  /// \param Notches positive away from the user, negative towards; 0 sends
  ///        nothing
  /// \param Shift the modifier keys held for the turn
  /// \return passed, or why not
  TTestResult Wheel(int X, int Y, int Notches, TShiftState Shift = {});
  /// A key pressed and let go, as a virtual-key code ('A', '7', VK_ESCAPE,
  /// VK_F1, VK_OEM_PLUS, VK_NUMPAD0 + 4, ...), with the modifiers in Shift
  /// (TShiftStateItem::ssShift, TShiftStateItem::ssCtrl and
  /// TShiftStateItem::ssAlt), which are pressed before it and let go after.
  /// \param VirtualKey the key, as a key of a US keyboard gives it
  /// \param Shift the modifiers; the set's other items are ignored
  /// \return passed, or why not: also for a code no key of a US keyboard
  ///         gives
  TTestResult Key(WORD VirtualKey, TShiftState Shift = {});
  /// Types text as the window system delivers it (the characters, not
  /// their keys): one WM_UNICHAR a character, while text input is on (the
  /// viewer has asked for typed text with SetTextInput, as a text field
  /// being edited does). While it is off nothing arrives, as on a display,
  /// and the call passes, saying so in its message.
  /// \param Utf8 the text, UTF-8 (Polish letters as they are)
  /// \return passed, or why not
  TTestResult TypeText(const std::string& Utf8);
  /// Sizes the client area as the window manager would, and waits for the
  /// WM_SIZE. The viewer's drawable follows, as on a display.
  /// \param Width the client width in pixels, at least 1
  /// \param Height the client height in pixels, at least 1
  /// \return passed, or why not: also for a size below 1 x 1, and when the
  ///         client area, or the drawable under it, does not come to that
  ///         size
  TTestResult Resize(int Width, int Height);
  /// Presses the window's close button; the viewer takes it as it would
  /// from the user: the main viewer ends the program's loop (and with it
  /// every viewer of the host), any other is hidden (see the class's
  /// description).
  /// \return passed, or why not
  TTestResult Close();
  /// The host's Advance, failing when this viewer was gone before it.
  /// \param Milliseconds how far the test clock moves on
  /// \return passed, or why not (this viewer's or the host's failure)
  TTestResult Advance(unsigned Milliseconds);

  /// The frame as drawn now, as the window shows it (TOstrel::CaptureFrame
  /// with PicturesShowInterface on: the framework's texts and the panels
  /// included).
  /// \return the frame, 8-bit RGB, top row first; failed when there is no
  ///         viewer, it drew none (no rendering context, or minimised), or
  ///         its drawable does not cover its client area (such a frame
  ///         never becomes a baseline)
  TFrameResult Capture();
  /// What the viewer draws under a place (TOstrel::PickAt): no input is
  /// sent, no frame presented.
  /// \param X the column, in client pixels
  /// \param Y the row, in client pixels, downwards
  /// \return the nearest hit; no hit when there is no viewer
  TPickHit Pick(int X, int Y);
  /// Capture, then CompareWithBaseline.
  /// \param Name the baseline's name (see CompareWithBaseline)
  /// \param Options the tolerance, the share and the folders
  /// \return passed, or why not: Capture's failure or the comparison's
  TTestResult MatchesBaseline(const std::string& Name, const TCompareOptions& Options = {});

 private:
  friend class TViewerHost;
  TTestViewer(std::shared_ptr<ostrel_testing_detail::TViewerState> State, TViewerHost* Host)
      : FState(std::move(State)), FHost(Host) {}

  // Passed when there is a viewer; marks the call running for a later
  // message.
  TTestResult Begin(const std::string& Action);
  // After the events are handled. A viewer that went under its own input
  // (Escape, Release) did what it was asked: the call passes, the next one
  // says it is gone.
  TTestResult End();
  // A failure of the call running, when the platform refused its input.
  TTestResult Pushed(const std::string& Refused) const;
  TTestResult Button(int X, int Y, TMouseButton Button, bool Down);
  // The modifiers of Shift not held yet go down (their key events, handled);
  // Let(Shift) lets go those Hold pressed. Pointer events between carry
  // what is held.
  TTestResult Hold(TShiftState Shift, TShiftState& Pressed);
  TTestResult Let(TShiftState Pressed);
  // A pointer call's own events, with its modifiers held around them.
  TTestResult Holding(TShiftState Shift, const std::function<TTestResult()>& Call);

  std::shared_ptr<ostrel_testing_detail::TViewerState> FState;
  TViewerHost* FHost = nullptr;
};

/// The application as the program runs it, for the viewers of one test.
/// Constructing it gives the viewers a home folder of their own (HOME and
/// XDG_CONFIG_HOME, whose user-dirs.dirs names a pictures folder:
/// PicturesFolder) under the output folder, so that nothing a viewer writes
/// (Ctrl+S) goes into the user's home; initialises the application once per
/// process, on SDL's offscreen driver (a real Mesa GL context with no
/// display) unless OSTREL_TEST_DISPLAY=1; installs the test clock, from
/// which every TTimer then fires; and, while offscreen, records message
/// boxes instead of showing them. Destroying it destroys the viewers it made
/// and puts the environment, the real clock and the previous box handler
/// back. One host at a time: a second one made while the first lives does
/// nothing, and its Check says so. The viewers belong to the application:
/// Application->Finalize (or DestroyForms) while the host lives destroys
/// them, and every later call of the host and its handles fails, saying so.
class TViewerHost {
 public:
  /// Starts the application if it has not started, and installs the test
  /// clock and the box recorder. A failure is kept for Check, not thrown.
  TViewerHost();
  /// Destroys the viewers it made; puts the real clock and the previous box
  /// handler back. The application stays initialised for the next host.
  ~TViewerHost();
  /// A host is not copied.
  TViewerHost(const TViewerHost&) = delete;
  /// A host is not assigned.
  /// \return never
  TViewerHost& operator=(const TViewerHost&) = delete;

  /// Whether the host works.
  /// \return passed, or why the application could not start, another
  ///         host is alive, its home folder could not be made, or the
  ///         application was finalised under it (every call then fails with
  ///         that message)
  const TTestResult& Check() const { return FStatus; }
  /// The viewers' pictures folder, where Ctrl+S writes: `home/Pictures`
  /// under the output folder (OSTREL_TEST_OUTPUT_DIR, or ostrel-test-output
  /// in the current folder), HOME being `home`. Made by the host, and kept
  /// after it, as a failed comparison's files are.
  /// \return its absolute path; empty when the host does not work
  const std::string& PicturesFolder() const { return FPictures; }
  /// Whether it runs on the offscreen driver.
  /// \return true on SDL's offscreen driver (boxes are then recorded);
  ///         false on a real display
  bool Offscreen() const;

  /// Makes a viewer of class T (constructed with the host's owner and
  /// args, then its creation chain), its client area Width x Height pixels,
  /// and shows it. A class that states a ProgramLanguage (OstrelRun.h) has
  /// the framework's texts in it, as its program would, until the host ends. A window system that gives it another size
  /// is reported on stderr. The first viewer (or the first after the main one went) stands for the program's main form,
  /// unless the application has a main form of its own (TApplication::CreateForm). \tparam T the viewer's class,
  /// derived from TOstrel \param Width the client width in pixels; less than 1 counts as 1 \param Height the client
  /// height in pixels; less than 1 counts as 1 \param args the rest of T's constructor's arguments, after the owner
  /// \return the viewer's handle; when the host does not work or making
  ///          the viewer threw, a handle that fails every call with why
  template <class T, class... Args>
  TTestViewer Create(int Width, int Height, Args&&... args);

  /// Moves the test clock on by Milliseconds, deadline by deadline: at each
  /// timer deadline on the way the loop runs, so every tick falls due and
  /// fires in order (1000 ms of a 10 ms timer are 100 ticks), as do the
  /// frames the ticks ask for. Never sleeps.
  /// \param Milliseconds how far the clock moves on
  /// \return passed; failed when the host does not work, or when a timer
  ///         stays due however often it fires (the clock then stays at
  ///         that deadline)
  TTestResult Advance(unsigned Milliseconds);
  /// The test clock: it starts at the real clock's time when the host is
  /// made and moves only in Advance.
  /// \return the time in ms
  std::uint64_t Now() const;
  /// Runs the loop at the current time until the events queued are handled
  /// (a bounded number of rounds); nothing when the host does not work.
  void ProcessMessages();

  /// The boxes shown since the host started or the last ClearBoxes.
  /// \return the boxes, oldest first; recorded only while offscreen
  const std::vector<TRecordedBox>& Boxes() const;
  /// Forgets the boxes recorded so far.
  void ClearBoxes();

 private:
  friend struct TViewerHostLoop;
  TTestViewer Adopt(std::shared_ptr<ostrel_testing_detail::TViewerState> State, TOstrel* Form, int Width, int Height);
  TTestViewer NotCreated(std::string Why);
  bool MakeHome();
  // After each round of the loop: where the program's loop would have
  // ended (Terminate, a quit request), destroys the viewers as its end does.
  void EndWhereTheLoopEnds();
  // The owner of the viewers has been destroyed by the application's end.
  void OwnerGone();
  void Forget(const std::string& Why);

  TTestResult FStatus;
  TComponent* FOwner = nullptr;  // owned by the application
  std::vector<std::weak_ptr<ostrel_testing_detail::TViewerState>> FViewers;
  unsigned FQuits = 0;  // quit requests posted up to the last round
  std::string FPictures;
  // The environment before the host: variable, value (or unset).
  std::vector<std::pair<std::string, std::optional<std::string>>> FEnvironment;
  bool FRecordsBoxes = false;
  bool FOwnsClock = false;
};

template <class T, class... Args>
TTestViewer TViewerHost::Create(int Width, int Height, Args&&... args) {
  static_assert(std::is_base_of_v<TOstrel, T>, "the kit hosts viewers: classes derived from TOstrel");
  if (!FStatus) return NotCreated(FStatus.Message);
  auto state = std::make_shared<ostrel_testing_detail::TViewerState>();
  state->Action = "Create";
  // The framework's texts in the language the viewer's program has.
  if constexpr (requires { std::string_view(T::ProgramLanguage); }) SetOstrelLanguage(T::ProgramLanguage);
  try {
    T* form = NewForm<ostrel_testing_detail::THosted<T>>(FOwner, state, Width, Height, std::forward<Args>(args)...);
    return Adopt(std::move(state), form, Width, Height);
  } catch (const std::exception& E) {
    return NotCreated(std::string("creating the viewer failed: ") + E.what());
  }
}
