// The platform layer's forms, GL context calls and components at run time,
// on real windows of SDL's offscreen driver with a real Mesa GL context:
// what a form's window procedure sees, what the WGL-shaped calls accept and
// refuse, and what owners destroy.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Backend.h"
#include "Classes.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "TestClock.h"
#include "TestSupport.h"
#include "Wgl.h"

namespace {

// The tests run platform calls on small real windows and compare what those calls return, draw or
// send with fixed expectations. SmallForm's 160 by 120 client area is the size the later checks
// rely on. TRecordingForm logs each message on both sides of the inherited procedure, and
// TGlWindow adds a device context to such a form for the GL tests, which hold rendering contexts
// in a ContextPtr. A form's window comes into being at the first call of Handle(), so tests that
// only use Perform see no creation messages. The current GL context is state shared by the whole
// thread, so the PlatformGl fixture clears it around each test.
TFormResource SmallForm() {
  TFormResource r;
  r.Width = 160;
  r.Height = 120;
  r.Caption = "platform test";
  return r;
}

// A form as the framework derives one: it sees every message before and
// after the inherited window procedure and answers with a chosen result.
class TRecordingForm : public TForm {
 public:
  explicit TRecordingForm(TComponent* AOwner, TFormResource Resource = SmallForm())
      : TForm(AOwner, std::move(Resource)) {}

  std::vector<TMessage> Received;        // as WndProc got them
  std::vector<TMessage> AfterInherited;  // as TForm::WndProc left them
  // Becomes the result of every message, whatever TForm::WndProc answered, so Perform returns this
  // value.
  LRESULT Answer = 0;

  // The inherited procedure changes the message in place, so one copy is taken before it and one
  // after. Answer is stored last, which keeps it out of both copies: Received shows the result as
  // it came in, AfterInherited the one TForm left.
  void WndProc(TMessage& Message) override {
    Received.push_back(Message);
    TForm::WndProc(Message);
    AfterInherited.push_back(Message);
    Message.Result = Answer;
  }
};

std::unique_ptr<TRecordingForm> NewRecordingForm() {
  // With a null owner no component will delete the form, so the unique_ptr has to.
  return std::unique_ptr<TRecordingForm>(NewForm<TRecordingForm>(nullptr));
}

// ---- GL context calls --------------------------------------------------------

// What the framework's SetupPixelFormat asks for.
PIXELFORMATDESCRIPTOR ViewerDescriptor() {
  // Value-initialised, so every field not set below is zero.
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 16;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

struct ContextDeleter {
  // Runs for non-null contexts only, as unique_ptr guarantees. Deleting a context that is still
  // current leaves none current, so a test may end with its context in use.
  void operator()(HGLRC context) const { wglDeleteContext(context); }
};
using ContextPtr = std::unique_ptr<HGLRC__, ContextDeleter>;

// A form's window and its device context, released with it.
struct TGlWindow {
  // Must be declared before Dc, whose initialiser calls Form->Handle() and thereby creates the
  // window. The destructor body runs before the members are destroyed, so ReleaseDC still gets a
  // live window.
  std::unique_ptr<TRecordingForm> Form = NewRecordingForm();
  HDC Dc = GetDC(Form->Handle());

  TGlWindow() = default;
  TGlWindow(const TGlWindow&) = delete;
  TGlWindow& operator=(const TGlWindow&) = delete;
  ~TGlWindow() { ReleaseDC(Form->Handle(), Dc); }

  // Format 0 means refusal and is not passed on to SetPixelFormat. Calling this twice on one
  // window succeeds both times, because setting the same format again is accepted.
  bool SetViewerFormat() {
    const PIXELFORMATDESCRIPTOR pfd = ViewerDescriptor();
    const int format = ChoosePixelFormat(Dc, &pfd);
    return format != 0 && SetPixelFormat(Dc, format, &pfd) == TRUE;
  }
  // A rendering context on a window whose format is set; not made current.
  ContextPtr NewContext() { return ContextPtr(SetViewerFormat() ? wglCreateContext(Dc) : nullptr); }
};

void ClearTo(float r, float g, float b) {
  // Channels run from 0 to 1 and come back as bytes: 1 reads as 255, 0.2 as 51. The clear fills
  // the whole drawable whatever the viewport is.
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

// Every test starts and ends with no context current.
class PlatformGl : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs with a context left over
  // from another.
  void SetUp() override { ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr)); }
  // Runs after the body's local windows and contexts have been destroyed.
  void TearDown() override { wglMakeCurrent(nullptr, nullptr); }
};

TEST_F(PlatformGl, HeadlessFormGetsARealContextThatClearsAndReadsBack) {
  TGlWindow window;
  ASSERT_NE(window.Dc, nullptr);
  // Declared after the window, so it is destroyed first: the context goes while its window and
  // device context still exist. The other GL tests keep the same order.
  ContextPtr context = window.NewContext();
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(wglMakeCurrent(window.Dc, context.get()));
  EXPECT_EQ(wglGetCurrentContext(), context.get());
  ASSERT_NE(glGetString(GL_VERSION), nullptr);
  // A frame per pointer move must not wait for the display's refresh,
  // whatever interval the context had before.
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
  // SDL answers 0 on success. A driver that refuses interval 1 leaves nothing to test. Otherwise
  // the context is detached and attached again, and the interval must drop from 1 to 0, which
  // shows that wglMakeCurrent sets it each time rather than once at creation.
  if (SDL_GL_SetSwapInterval(1) == 0) {
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    ASSERT_TRUE(wglMakeCurrent(window.Dc, context.get()));
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
  }

  // The platform's one format: 8 bits a channel and a depth buffer.
  GLint red = 0, green = 0, blue = 0, depth = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  glGetIntegerv(GL_GREEN_BITS, &green);
  glGetIntegerv(GL_BLUE_BITS, &blue);
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  EXPECT_EQ(red, 8);
  EXPECT_EQ(green, 8);
  EXPECT_EQ(blue, 8);
  // The descriptor asks for 16 depth bits as a minimum, so a deeper buffer, such as one of 24,
  // passes too.
  EXPECT_GE(depth, 16);

  glViewport(0, 0, window.Form->ClientWidth(), window.Form->ClientHeight());
  ClearTo(0.2f, 0.4f, 0.6f);
  // 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153.
  const Rgb expected{51, 102, 153};
  EXPECT_TRUE(Near(ReadPixel(10, 10), expected));
  // The last column and row of the 160 by 120 client area, so the drawable is at least as large as
  // the form says.
  EXPECT_TRUE(Near(ReadPixel(159, 119), expected));
  EXPECT_TRUE(SwapBuffers(window.Dc));
  // GL itself leaves the back buffer undefined after a swap; the platform is held to more than
  // that.
  EXPECT_TRUE(Near(ReadPixel(10, 10), expected)) << "the frame just presented is still readable";
  // GL keeps an error flag until it is queried, so one check at the end covers the calls before
  // it.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PlatformGl, CreatingAContextLeavesTheCurrentOneCurrent) {
  TGlWindow first, second;
  ContextPtr firstContext = first.NewContext();
  ASSERT_NE(firstContext, nullptr);

  // With none current, none stays current.
  ContextPtr secondContext = second.NewContext();
  ASSERT_NE(secondContext, nullptr);
  // SDL makes a newly created context current, so wglCreateContext has to put the earlier state
  // back. Both the WGL-shaped answer and SDL's own are checked, since the two could drift apart.
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);

  // With one current, that one stays current and keeps drawing.
  ASSERT_TRUE(wglMakeCurrent(first.Dc, firstContext.get()));
  // Painted before the third context is made: reading red afterwards shows that GL calls still go
  // to the first window, not merely that the handle looks right.
  ClearTo(1, 0, 0);
  TGlWindow third;
  ContextPtr thirdContext = third.NewContext();
  ASSERT_NE(thirdContext, nullptr);
  EXPECT_EQ(wglGetCurrentContext(), firstContext.get());
  EXPECT_EQ(SDL_GL_GetCurrentContext(), firstContext->Context);
  EXPECT_TRUE(Near(ReadPixel(5, 5), kRed));
}

TEST_F(PlatformGl, EachWindowKeepsItsOwnPixels) {
  TGlWindow first, second;
  ContextPtr firstContext = first.NewContext(), secondContext = second.NewContext();
  ASSERT_TRUE(firstContext && secondContext);

  ASSERT_TRUE(wglMakeCurrent(first.Dc, firstContext.get()));
  ClearTo(1, 0, 0);
  ASSERT_TRUE(wglMakeCurrent(second.Dc, secondContext.get()));
  EXPECT_EQ(wglGetCurrentContext(), secondContext.get());
  ClearTo(0, 0, 1);
  ASSERT_TRUE(wglMakeCurrent(first.Dc, firstContext.get()));
  // Nothing is drawn after the switch back, so red here means that the blue clear went to the
  // second window alone.
  EXPECT_TRUE(Near(ReadPixel(5, 5), kRed));
  ASSERT_TRUE(wglMakeCurrent(second.Dc, secondContext.get()));
  EXPECT_TRUE(Near(ReadPixel(5, 5), kBlue));
}

TEST_F(PlatformGl, NullContextOrDeletingTheCurrentOneLeavesNoneCurrent) {
  TGlWindow window;
  ContextPtr context = window.NewContext();
  ASSERT_NE(context, nullptr);

  ASSERT_TRUE(wglMakeCurrent(window.Dc, context.get()));
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);

  ASSERT_TRUE(wglMakeCurrent(window.Dc, context.get()));
  // release() gives up ownership first; with get() the ContextPtr would delete the same context
  // again at the end of the test.
  EXPECT_TRUE(wglDeleteContext(context.release()));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
}

// One way to break a descriptor that is otherwise accepted. Each entry makes a single change, so a
// refusal can be put down to it.
struct SpoiledDescriptor {
  const char* What;
  void (*Spoil)(PIXELFORMATDESCRIPTOR&);
};

const SpoiledDescriptor kSpoiledDescriptors[] = {
    {"nSize one short", [](PIXELFORMATDESCRIPTOR& p) { p.nSize = sizeof(PIXELFORMATDESCRIPTOR) - 1; }},
    {"nSize 0", [](PIXELFORMATDESCRIPTOR& p) { p.nSize = 0; }},
    {"nVersion 2", [](PIXELFORMATDESCRIPTOR& p) { p.nVersion = 2; }},
    {"no PFD_SUPPORT_OPENGL", [](PIXELFORMATDESCRIPTOR& p) { p.dwFlags &= ~PFD_SUPPORT_OPENGL; }},
    {"no PFD_DRAW_TO_WINDOW", [](PIXELFORMATDESCRIPTOR& p) { p.dwFlags &= ~PFD_DRAW_TO_WINDOW; }},
    {"PFD_DRAW_TO_BITMAP", [](PIXELFORMATDESCRIPTOR& p) { p.dwFlags |= PFD_DRAW_TO_BITMAP; }},
    {"PFD_STEREO", [](PIXELFORMATDESCRIPTOR& p) { p.dwFlags |= PFD_STEREO; }},
    {"colour-index pixels", [](PIXELFORMATDESCRIPTOR& p) { p.iPixelType = PFD_TYPE_COLORINDEX; }},
};

TEST_F(PlatformGl, ChoosePixelFormatRefusesWhatItCannotSatisfy) {
  TGlWindow window;
  const PIXELFORMATDESCRIPTOR good = ViewerDescriptor();
  // The unspoiled descriptor must be accepted first, or the zeros expected below would prove
  // nothing about the spoiled fields.
  EXPECT_NE(ChoosePixelFormat(window.Dc, &good), 0);
  EXPECT_EQ(ChoosePixelFormat(nullptr, &good), 0);
  EXPECT_EQ(ChoosePixelFormat(window.Dc, nullptr), 0);
  for (const SpoiledDescriptor& c : kSpoiledDescriptors) {
    // Built afresh for each case, so that changes do not pile up from one to the next.
    PIXELFORMATDESCRIPTOR pfd = ViewerDescriptor();
    c.Spoil(pfd);
    EXPECT_EQ(ChoosePixelFormat(window.Dc, &pfd), 0) << c.What;
  }
}

TEST_F(PlatformGl, ADeviceContextTakesOnePixelFormatForItsLife) {
  TGlWindow window;
  const PIXELFORMATDESCRIPTOR pfd = ViewerDescriptor();
  const int format = ChoosePixelFormat(window.Dc, &pfd);
  ASSERT_NE(format, 0);

  // No context without a format; refused formats set none.
  EXPECT_EQ(wglCreateContext(window.Dc), nullptr);
  EXPECT_FALSE(SetPixelFormat(window.Dc, 0, &pfd));
  // format + 1 is not zero but is not the number ChoosePixelFormat gave either, so being non-zero
  // is not enough.
  EXPECT_FALSE(SetPixelFormat(window.Dc, format + 1, &pfd));
  EXPECT_FALSE(SetPixelFormat(nullptr, format, &pfd));
  // Asked again after the three refusals: had any of them stored a format, a context would be
  // created here.
  EXPECT_EQ(wglCreateContext(window.Dc), nullptr);

  ASSERT_TRUE(SetPixelFormat(window.Dc, format, &pfd));
  // Once set, it cannot change; setting the same again is answered TRUE,
  // as Win32 does.
  EXPECT_FALSE(SetPixelFormat(window.Dc, format + 1, &pfd));
  EXPECT_TRUE(SetPixelFormat(window.Dc, format, &pfd));
  ContextPtr context(wglCreateContext(window.Dc));
  EXPECT_NE(context, nullptr);
}

// The steps of setting up a window's context, in order.
enum class GlStep { Choose, SetFormat, CreateContext, MakeCurrent, None };

// Runs the steps on a fresh window; the first that fails, or None.
GlStep FirstFailingStep() {
  // A fresh window on every call, because a format set by an earlier run would stay with its
  // device context and hide a failing step.
  TGlWindow window;
  const PIXELFORMATDESCRIPTOR pfd = ViewerDescriptor();
  const int format = ChoosePixelFormat(window.Dc, &pfd);
  if (format == 0) return GlStep::Choose;
  if (!SetPixelFormat(window.Dc, format, &pfd)) return GlStep::SetFormat;
  ContextPtr context(wglCreateContext(window.Dc));
  if (!context) return GlStep::CreateContext;
  const bool current = wglMakeCurrent(window.Dc, context.get());
  // Detaches before the context and window are destroyed on return. The outcome was saved first,
  // so this call cannot affect the answer.
  wglMakeCurrent(nullptr, nullptr);
  return current ? GlStep::None : GlStep::MakeCurrent;
}

struct WglFaultCase {
  // A bit mask: values can be combined with |, as FailedCallsChangeNothing does. 0 injects
  // nothing.
  unsigned Fault;
  GlStep Fails;
};

TEST_F(PlatformGl, EachInjectedFaultFailsItsCall) {
  const WglFaultCase cases[] = {
      {0, GlStep::None},
      {wgl_faults::ChoosePixelFormat, GlStep::Choose},
      {wgl_faults::SetPixelFormat, GlStep::SetFormat},
      {wgl_faults::CreateContext, GlStep::CreateContext},
      {wgl_faults::MakeCurrent, GlStep::MakeCurrent},
  };
  for (const WglFaultCase& c : cases) {
    // Lives for one iteration. Its destructor puts the former faults back, so each case runs with
    // its own fault alone. The first case, with none, shows that all the steps succeed when left
    // alone.
    TWglFaults faults(c.Fault);
    EXPECT_EQ(FirstFailingStep(), c.Fails) << "fault " << c.Fault;
    EXPECT_EQ(wglGetCurrentContext(), nullptr) << "fault " << c.Fault;
  }
  // SetWglFaults returns the set it replaces, so this reads the faults in force and leaves none.
  EXPECT_EQ(SetWglFaults(0), 0u) << "each scope restored the faults before it";
}

TEST_F(PlatformGl, FailedCallsChangeNothing) {
  TGlWindow window;
  ContextPtr context = window.NewContext();
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(wglMakeCurrent(window.Dc, context.get()));
  ClearTo(1, 0, 0);

  TGlWindow other;
  {
    // SetPixelFormat is left working, so NewContext gets as far as wglCreateContext and it is that
    // call which fails.
    TWglFaults faults(wgl_faults::CreateContext | wgl_faults::MakeCurrent);
    ContextPtr refused = other.NewContext();
    EXPECT_EQ(refused, nullptr);
    // The pair is the one already current, so a refusal that detached first would show in the two
    // checks after this block.
    EXPECT_FALSE(wglMakeCurrent(window.Dc, context.get()));
  }
  EXPECT_EQ(wglGetCurrentContext(), context.get());
  EXPECT_TRUE(Near(ReadPixel(5, 5), kRed));

  TGlWindow unformatted;
  {
    TWglFaults faults(wgl_faults::SetPixelFormat);
    EXPECT_FALSE(unformatted.SetViewerFormat());
  }
  // The faults are over by now, so null can only come from the missing format. Wrapping the result
  // frees a context that was created against expectation.
  EXPECT_EQ(ContextPtr(wglCreateContext(unformatted.Dc)), nullptr) << "the refused format was not set";
}

TEST_F(PlatformGl, NullHandlesAreRefused) {
  TGlWindow window;
  // A valid context, so that the null device context is the only reason for wglMakeCurrent to
  // refuse it below.
  ContextPtr context = window.NewContext();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(GetDC(nullptr), nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, window.Dc), 0);
  EXPECT_EQ(wglCreateContext(nullptr), nullptr);
  EXPECT_FALSE(wglMakeCurrent(nullptr, context.get()));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_FALSE(wglDeleteContext(nullptr));
  EXPECT_FALSE(SwapBuffers(nullptr));
  EXPECT_FALSE(ShowWindow(nullptr, SW_SHOW));
}

TEST_F(PlatformGl, ReleaseDCPairsWithGetDC) {
  TGlWindow window, other;
  const HWND handle = window.Form->Handle();
  // The second GetDC on this window after the one in TGlWindow, so two releases are owed. A
  // refused release of another window's device context must not use one up: the next two still
  // answer 1 and the third answers 0.
  EXPECT_EQ(GetDC(handle), window.Dc) << "one device context per window";
  EXPECT_EQ(ReleaseDC(handle, other.Dc), 0) << "another window's";
  EXPECT_EQ(ReleaseDC(handle, window.Dc), 1);
  EXPECT_EQ(ReleaseDC(handle, window.Dc), 1) << "the fixture's own GetDC";
  EXPECT_EQ(ReleaseDC(handle, window.Dc), 0) << "released more often than got";
  // Brings the count back to one, which the TGlWindow destructor then releases.
  GetDC(handle);  // for the fixture's ReleaseDC
}

// ---- Forms and their window procedure ---------------------------------------

TEST(PlatformForm, CreatingTheWindowSendsTheInitialClientSizeFirst) {
  auto form = NewRecordingForm();
  // Must be asked before Handle(), which creates the window on its first call.
  EXPECT_FALSE(form->HandleAllocated());
  EXPECT_TRUE(form->Received.empty());

  const HWND handle = form->Handle();
  ASSERT_NE(handle, nullptr);
  ASSERT_FALSE(form->Received.empty()) << "WM_SIZE arrives before Handle() returns";
  // Refers into the vector and would dangle if Received grew, so all its uses come before the next
  // call of Handle().
  const TMessage& first = form->Received.front();
  EXPECT_EQ(first.Msg, WM_SIZE);
  EXPECT_EQ(first.WParam, SIZE_RESTORED);
  // The width is in the low word of LParam and the height in the high word: 120 * 65536 + 160 =
  // 7864480 for this form.
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(first.LParam)), 160);
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(first.LParam)), 120);
  EXPECT_EQ(form->Handle(), handle) << "one window for the form's life";
  EXPECT_EQ(form->Received.size(), 1u) << "no second WM_SIZE without a change";
}

TEST(PlatformForm, ResourceValuesAndCaptionReachTheWindow) {
  TFormResource resource = SmallForm();
  resource.KeyPreview = true;
  // Letters outside ASCII, because SDL takes and returns titles as UTF-8: a conversion on the way
  // would change the bytes compared below.
  resource.Caption = "Zażółć gęślą jaźń";
  auto form = std::unique_ptr<TRecordingForm>(NewForm<TRecordingForm>(nullptr, resource));
  EXPECT_TRUE(form->KeyPreview);
  EXPECT_EQ(form->ClientWidth(), 160);
  EXPECT_EQ(form->ClientHeight(), 120);
  EXPECT_STREQ(SDL_GetWindowTitle(form->Handle()->Window), "Zażółć gęślą jaźń");

  // The window exists by now, so the new caption must reach it at once as well as the form.
  form->SetCaption("Ostrel, ąę");
  EXPECT_EQ(form->Caption(), "Ostrel, ąę");
  EXPECT_STREQ(SDL_GetWindowTitle(form->Handle()->Window), "Ostrel, ąę");
}

TEST(PlatformForm, PerformRunsTheWindowProcedureAtOnceAndReturnsItsResult) {
  auto form = NewRecordingForm();
  form->Answer = 1234;
  constexpr UINT WM_APP_TEST = 0x8001;
  EXPECT_EQ(form->Perform(WM_APP_TEST, 7, -9), 1234);
  // Handle() was never called, so no WM_SIZE comes first and the performed message is the only
  // one.
  ASSERT_EQ(form->Received.size(), 1u);
  EXPECT_EQ(form->Received[0].Msg, WM_APP_TEST);
  EXPECT_EQ(form->Received[0].WParam, 7u);
  EXPECT_EQ(form->Received[0].LParam, -9);
  // The copy was taken before Answer was stored, hence 0 although Perform returned 1234.
  EXPECT_EQ(form->Received[0].Result, 0) << "a message starts with a zero result";
}

TEST(PlatformForm, WmSizeSetsTheClientSize) {
  struct Case {
    WPARAM Kind;
    int Width, Height;
  };
  const Case cases[] = {
      {SIZE_RESTORED, 300, 200}, {SIZE_MAXIMIZED, 1024, 768}, {SIZE_MINIMIZED, 0, 0}, {SIZE_RESTORED, 40000, 1}};
  auto form = NewRecordingForm();
  for (const Case& c : cases) {
    form->Perform(WM_SIZE, c.Kind, MAKELPARAM(c.Width, c.Height));
    EXPECT_EQ(form->ClientWidth(), c.Width);
    EXPECT_EQ(form->ClientHeight(), c.Height);
  }
}

// The window units that give a drawable of so many pixels, one axis at a
// time: the window's present ratio of units to pixels, rounded.
TEST(PlatformForm, ClientSizesInPixelsBecomeWindowUnitsByTheDrawablesRatio) {
  struct Case {
    int pixels, windowSize, drawableSize, units;
  };
  // The result is pixels * windowSize / drawableSize, rounded: 301 * 640 / 1280 = 150.5 becomes
  // 151. Zero sizes give no ratio, so the pixels are returned unchanged. The result is at least 1
  // and at most 1 << 30; the last case would need 4000000000 units, more than an int holds.
  for (const Case& c :
       {Case{300, 640, 640, 300}, Case{300, 640, 1280, 150}, Case{301, 640, 1280, 151}, Case{300, 2, 3, 200},
        Case{300, 0, 0, 300}, Case{0, 640, 1280, 1}, Case{2000000000, 2, 1, 1 << 30}}) {
    EXPECT_EQ(backend::WindowUnits(c.pixels, c.windowSize, c.drawableSize), c.units)
        << c.pixels << " px, window " << c.windowSize << ", drawable " << c.drawableSize;
  }
}

// Before the window exists, SetClientSize is the size the window is made
// at: the first WM_SIZE reports it.
TEST(PlatformForm, SetClientSizeBeforeTheWindowIsTheSizeItIsCreatedAt) {
  auto form = NewRecordingForm();
  // No window exists yet, so the form itself must remember the size and report it straight away.
  form->SetClientSize(300, 200);
  EXPECT_EQ(form->ClientWidth(), 300);
  EXPECT_EQ(form->ClientHeight(), 200);
  form->Handle();
  ASSERT_FALSE(form->Received.empty());
  EXPECT_EQ(form->Received.front().Msg, WM_SIZE);
  EXPECT_EQ(form->Received.front().LParam, MAKELPARAM(300, 200));
  int w = 0, h = 0;
  SDL_GetWindowSize(form->Handle()->Window, &w, &h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
}

TEST(PlatformForm, CloseHidesAFormThatIsNotTheMainForm) {
  auto form = NewRecordingForm();
  // A precondition: closing the main form ends the application instead, and the Terminated() check
  // below would then fail.
  ASSERT_NE(Application->MainForm(), form.get());
  form->Show();
  EXPECT_TRUE(SDL_GetWindowFlags(form->Handle()->Window) & SDL_WINDOW_SHOWN);
  form->Close();
  EXPECT_TRUE(SDL_GetWindowFlags(form->Handle()->Window) & SDL_WINDOW_HIDDEN);
  EXPECT_FALSE(Application->Terminated());
}

TEST(PlatformForm, ShowWindowAnswersWhetherTheWindowWasVisible) {
  struct Step {
    int Command;
    winapi::BOOL WasVisible;
  };
  // Each answer describes the state before the command, so the order matters: the first SW_SHOW
  // finds the window hidden, the second finds it visible. All the steps share one form.
  const Step steps[] = {{SW_SHOW, FALSE}, {SW_SHOW, TRUE}, {SW_HIDE, TRUE}, {SW_HIDE, FALSE}, {SW_SHOWNORMAL, FALSE}};
  auto form = NewRecordingForm();
  for (const Step& s : steps) EXPECT_EQ(ShowWindow(form->Handle(), s.Command), s.WasVisible) << s.Command;
}

// ---- Key preview ------------------------------------------------------------

struct KeyPreviewCase {
  const char* What;
  bool Preview;
  UINT Msg;
  LPARAM KeyData;
  // When false, OnKeyDown must not run, and Shift is not compared.
  bool Runs;
  TShiftState Shift;
};

using enum TShiftStateItem;

// The 1 in KeyData is the repeat count, and the KF_ bits added to it carry the modifiers and
// buttons. The handler's shift state must come from these bits, since no real key is held during
// the test.
const KeyPreviewCase kKeyPreviewCases[] = {
    {"plain key", true, WM_KEYDOWN, 1, true, {}},
    {"Shift", true, WM_KEYDOWN, 1 | KF_SHIFT, true, {ssShift}},
    {"Ctrl", true, WM_KEYDOWN, 1 | KF_CONTROL, true, {ssCtrl}},
    {"Alt makes a system key", true, WM_SYSKEYDOWN, 1 | KF_ALTDOWN, true, {ssAlt}},
    {"Shift+Ctrl+Alt", true, WM_SYSKEYDOWN, 1 | KF_SHIFT | KF_CONTROL | KF_ALTDOWN, true, {ssShift, ssCtrl, ssAlt}},
    {"buttons held", true, WM_KEYDOWN, 1 | KF_LBUTTON | KF_RBUTTON | KF_MBUTTON, true, {ssLeft, ssRight, ssMiddle}},
    {"auto-repeat is no shift state", true, WM_KEYDOWN, 1 | KF_REPEAT | KF_SHIFT, true, {ssShift}},
    {"no preview", false, WM_KEYDOWN, 1 | KF_SHIFT, false, {}},
    {"no preview, system key", false, WM_SYSKEYDOWN, 1 | KF_ALTDOWN, false, {}},
    {"key up", true, WM_KEYUP, 1, false, {}},
    {"system key up", true, WM_SYSKEYUP, 1 | KF_ALTDOWN, false, {}},
    {"pointer message", true, WM_MOUSEMOVE, 0, false, {}},
};

TEST(PlatformKeyPreview, OnKeyDownRunsForKeyDownsWithTheShiftStateOfLParam) {
  for (const KeyPreviewCase& c : kKeyPreviewCases) {
    auto form = NewRecordingForm();
    form->KeyPreview = c.Preview;
    int runs = 0;
    WORD key = 0;
    TObject* sender = nullptr;
    TShiftState shift;
    form->OnKeyDown = [&](TObject* Sender, WORD& Key, TShiftState Shift) {
      ++runs;
      sender = Sender;
      key = Key;
      shift = Shift;
    };
    form->Perform(c.Msg, 'Q', c.KeyData);
    // Stops the test on a mismatch, so the checks below never look at values that no handler set.
    ASSERT_EQ(runs, c.Runs ? 1 : 0) << c.What;
    if (!c.Runs) continue;
    EXPECT_EQ(sender, form.get()) << c.What;
    EXPECT_EQ(key, 'Q') << c.What;
    EXPECT_EQ(shift, c.Shift) << c.What;
  }
}

TEST(PlatformKeyPreview, TheKeyTheHandlerLeavesIsWhatTheRestOfTheProcedureSees) {
  struct Case {
    const char* What;
    bool Preview;
    WORD SetTo;  // what the handler sets Key to
    WPARAM Seen;
  };
  const Case cases[] = {
      {"key cleared", true, 0, 0},
      {"key kept", true, VK_RETURN, VK_RETURN},
      {"key replaced", true, VK_ESCAPE, VK_ESCAPE},
      {"no preview: handler not asked", false, 0, VK_RETURN},
  };
  for (const Case& c : cases) {
    auto form = NewRecordingForm();
    form->KeyPreview = c.Preview;
    // Key is a reference, and TForm::WndProc writes what the handler leaves there back to WParam.
    // Only AfterInherited shows this; the copy in Received still holds VK_RETURN.
    form->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { Key = c.SetTo; };
    form->Perform(WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_EQ(form->AfterInherited.size(), 1u);
    EXPECT_EQ(form->AfterInherited[0].WParam, c.Seen) << c.What;
  }
}

// ---- Event properties -------------------------------------------------------

// A handler may replace or clear the very property it was called through
// (a key handler that installs the next one, a one-shot timer tick): the
// rest of it still runs on its own captures. They are large, so the
// handler's storage is on the heap, and a handler destroyed under its own
// feet reads freed memory (which AddressSanitizer reports).
struct TCaptures {
  // 200 characters are too long for the string's internal buffer, so the text too lies in heap
  // memory that goes when the handler is destroyed.
  std::string Label = std::string(200, 'h');
  std::array<int, 16> Numbers{};
};

// What a handler read of its captures after its property was reassigned.
struct TAfterwards {
  int Runs = 0;
  std::size_t LabelLength = 0;
  int NumbersSum = 0;
};

// Moves only when the test adds to it, so a timer falls due exactly when intended and nothing has
// to wait.
std::uint64_t gEventClock = 1000;
std::uint64_t EventClock() { return gEventClock; }

TEST(PlatformEvents, AHandlerMayReplaceOrClearItsOwnPropertyWhileItRuns) {
  struct Case {
    const char* What;
    bool Timer;  // OnTimer of a timer, else OnKeyDown of a form
    bool Clear;  // clears the property, else replaces it
  };
  const Case cases[] = {
      {"OnKeyDown replaced", false, false},
      {"OnKeyDown cleared", false, true},
      {"OnTimer replaced", true, false},
      {"OnTimer cleared", true, true},
  };
  TCaptures captures;
  // Filled with 1 to 16, whose sum is 16 * 17 / 2 = 136; damaged captures would hardly add up to
  // that.
  for (int i = 0; i < 16; ++i) captures.Numbers[static_cast<std::size_t>(i)] = i + 1;
  const int expectedSum = 16 * 17 / 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TAfterwards after;
    int replacementRuns = 0;
    if (c.Timer) {
      // Installed before the timer is created and given its interval, so that its deadline is
      // counted on the test's clock. The previous clock is put back after the ticks.
      const backend::TClock previous = backend::SetClock(EventClock);
      TTimer timer(nullptr);
      timer.SetInterval(10);
      // c and captures are copied into the handler and go with it, while after and replacementRuns
      // refer to the test's own variables. Everything below the reassignment reads those copies,
      // so it works only if the running handler is kept alive until it returns.
      timer.OnTimer = [&timer, &after, &replacementRuns, c, captures](TObject*) {
        if (c.Clear)
          timer.OnTimer = nullptr;
        else
          timer.OnTimer = [&replacementRuns](TObject*) { ++replacementRuns; };
        ++after.Runs;
        after.LabelLength = captures.Label.size();
        for (int n : captures.Numbers) after.NumbersSum += n;
      };
      // The first tick runs this handler, which replaces or clears itself. The second shows what
      // is installed afterwards. Each step of 10 equals the interval, so the timer is due once per
      // round.
      for (int tick = 0; tick < 2; ++tick) {
        gEventClock += 10;
        backend::FireDueTimers();
      }
      backend::SetClock(previous);
    } else {
      auto form = NewRecordingForm();
      form->KeyPreview = true;
      TForm* f = form.get();
      form->OnKeyDown = [f, &after, &replacementRuns, c, captures](TObject*, WORD&, TShiftState) {
        if (c.Clear)
          f->OnKeyDown = nullptr;
        else
          f->OnKeyDown = [&replacementRuns](TObject*, WORD&, TShiftState) { ++replacementRuns; };
        ++after.Runs;
        after.LabelLength = captures.Label.size();
        for (int n : captures.Numbers) after.NumbersSum += n;
      };
      form->Perform(WM_KEYDOWN, 'A', 1);
      // The second key plays the part of the second tick: it goes to the replacement, or to nobody
      // if the property was cleared.
      form->Perform(WM_KEYDOWN, 'B', 1);
    }
    EXPECT_EQ(after.Runs, 1);
    EXPECT_EQ(after.LabelLength, captures.Label.size());
    EXPECT_EQ(after.NumbersSum, expectedSum);
    EXPECT_EQ(replacementRuns, c.Clear ? 0 : 1) << "the second key or tick goes to the new handler";
  }
}

// ---- Components -------------------------------------------------------------

class TLoggedComponent : public TComponent {
 public:
  TLoggedComponent(TComponent* AOwner, std::string Name, std::vector<std::string>& Log)
      : TComponent(AOwner), FName(std::move(Name)), FLog(Log) {}
  // Runs before the TComponent destructor, so a component logs its own name before those of the
  // components it owns. FLog is a reference: the log has to be declared before the owner in order
  // to outlive it.
  ~TLoggedComponent() override { FLog.push_back(FName); }

 private:
  std::string FName;
  std::vector<std::string>& FLog;
};

TEST(PlatformComponent, AnOwnerDestroysWhatItOwnsNewestFirst) {
  std::vector<std::string> log;
  auto owner = std::make_unique<TComponent>(nullptr);
  // Plain new without a matching delete: the owner passed in destroys the component.
  auto* a = new TLoggedComponent(owner.get(), "a", log);
  new TLoggedComponent(a, "a.1", log);
  new TLoggedComponent(owner.get(), "b", log);
  new TLoggedComponent(owner.get(), "c", log);
  EXPECT_EQ(a->Owner(), owner.get());
  // Counts direct children only; a.1 belongs to a and is not included.
  EXPECT_EQ(owner->ComponentCount(), 3);
  EXPECT_EQ(a->ComponentCount(), 1);

  owner.reset();
  // The newest goes first among siblings, and a.1 follows a because a logs its name before its
  // base class destroys what it owns.
  EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a", "a.1"}));
}

TEST(PlatformComponent, AComponentDestroyedFirstLeavesItsOwnersList) {
  std::vector<std::string> log;
  auto owner = std::make_unique<TComponent>(nullptr);
  new TLoggedComponent(owner.get(), "a", log);
  auto* b = new TLoggedComponent(owner.get(), "b", log);
  new TLoggedComponent(owner.get(), "c", log);

  // The destructor must take b off the owner's list, or owner.reset() would delete it a second
  // time. The order of the rest is kept: c still goes before a.
  delete b;
  EXPECT_EQ(owner->ComponentCount(), 2);
  owner.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "a"}));
}

TEST(PlatformComponent, AFormDestroysItsComponentsAndItsWindow) {
  std::vector<std::string> log;
  auto form = NewRecordingForm();
  new TLoggedComponent(form.get(), "owned", log);
  // Taken while the window exists, since the id is all that is left to look it up by once the form
  // is gone.
  const Uint32 id = SDL_GetWindowID(form->Handle()->Window);
  ASSERT_EQ(backend::FindWindow(id), form->Handle());

  form.reset();
  EXPECT_EQ(log, std::vector<std::string>{"owned"});
  // The platform's own list and SDL are asked separately: a stale entry in the list would point to
  // a destroyed window even though SDL had closed it.
  EXPECT_EQ(backend::FindWindow(id), nullptr);
  EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
}

// ---- Screen -----------------------------------------------------------------

TEST(PlatformScreen, HasTheSizeOfAPrimaryDisplay) {
  // The actual size depends on the video driver, so only a positive one can be expected.
  EXPECT_GT(forms::Screen->Width(), 0);
  EXPECT_GT(forms::Screen->Height(), 0);
}

}  // namespace
