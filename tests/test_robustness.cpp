// The demo form under hostile input: a bounded storm of random messages, the
// rendering context failing at each step of its set-up, the smallest and the
// largest client areas, runaway wheels, non-finite and huge property values,
// and a spin left running for a week. Whatever comes in, the camera stays
// finite, OpenGL reports no error and the form still draws the frame a fresh
// form draws from the same state.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Backend.h"
#include "Dialogs.h"
#include "EdgeParameters.h"
#include "OpenFields.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Wgl.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The demo form with its camera in reach, its frames counted and, for runs
// of millions of ticks, its drawing switchable off.
class TDemoForm : public TOpenFields<TForm1> {
 public:
  using TOpenFields<TForm1>::TOpenFields;

  void RenderFrame() override {
    ++Frames;
    if (Drawing) TOpenFields<TForm1>::RenderFrame();
  }
  void Tick() { RotationTimerTick(nullptr); }
  bool Spinning() const { return FRotationTimer->Enabled(); }

  int Frames = 0;
  bool Drawing = true;
};

// Test names from the cases' Name.
struct CaseName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    return info.param.Name;
  }
};

std::unique_ptr<TDemoForm> NewDemoForm() { return std::unique_ptr<TDemoForm>(NewForm<TDemoForm>(nullptr)); }

// The client area every demo form gets from its resource.
struct TSize {
  int Width, Height;
};
TSize DemoClientSize() {
  static const TSize size = [] {
    auto form = NewDemoForm();
    return TSize{form->ClientWidth(), form->ClientHeight()};
  }();
  return size;
}

LPARAM DemoSizeLParam() { return MAKELPARAM(DemoClientSize().Width, DemoClientSize().Height); }

// ---- What must hold whatever came in -------------------------------------------

std::vector<float> CameraFields(const TDemoForm& f) {
  return {f.FCameraR,   f.FCameraPhi, f.FCameraTheta, f.FCameraX,  f.FCameraY,   f.FDragPhi,
          f.FDragTheta, f.FDragX,     f.FDragY,       f.FSpeedPhi, f.FSpeedTheta};
}

void ExpectFiniteCamera(const TDemoForm& form) {
  const std::vector<float> fields = CameraFields(form);
  for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_TRUE(std::isfinite(fields[i])) << "camera field " << i;
  // A distance of 0 could never grow again.
  EXPECT_GE(form.FCameraR, FLT_MIN);
  EXPECT_GE(form.NatezenieSwiatlaOtoczenia(), 0.0f);
  EXPECT_LE(form.NatezenieSwiatlaOtoczenia(), 1.0f);
}

// Every error flag raised since the last look, in the current context.
std::vector<GLenum> GlErrors() {
  std::vector<GLenum> errors;
  for (GLenum e = glGetError(); e != GL_NO_ERROR && errors.size() < 8; e = glGetError()) errors.push_back(e);
  return errors;
}

void ExpectNoGlError(TDemoForm& form) {
  ASSERT_TRUE(form.HasRenderingContext());
  EXPECT_EQ(GlErrors(), std::vector<GLenum>{});
}

std::array<GLfloat, 16> Matrix(GLenum which) {
  std::array<GLfloat, 16> m{};
  glGetFloatv(which, m.data());
  return m;
}

bool AllFinite(const std::array<GLfloat, 16>& m) {
  return std::all_of(m.begin(), m.end(), [](GLfloat v) { return std::isfinite(v); });
}

GLint Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// The GL state the framework relies on between frames: no error, finite
// projection, nothing left pushed, model-view selected, and the switches
// that no input may change still as the demo set them.
void ExpectSoundGlState(TDemoForm& form) {
  ExpectNoGlError(form);
  EXPECT_TRUE(AllFinite(Matrix(GL_PROJECTION_MATRIX)));
  EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_MODELVIEW);
  EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), 1);
  EXPECT_EQ(Integer(GL_PROJECTION_STACK_DEPTH), 1);
  EXPECT_EQ(Integer(GL_ATTRIB_STACK_DEPTH), 0);
  for (GLenum on : {GL_LIGHTING, GL_COLOR_MATERIAL, GL_DEPTH_TEST, GL_AUTO_NORMAL})
    EXPECT_TRUE(glIsEnabled(on)) << "capability 0x" << std::hex << on;
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));  // switched on for the scene only
}

// ---- Pictures -------------------------------------------------------------------

using TPicture = std::vector<std::uint8_t>;

// The form's last frame, its whole client area.
TPicture Picture(TDemoForm& form) {
  const TSize size = DemoClientSize();
  TPicture pixels(std::size_t(size.Width) * std::size_t(size.Height) * 3);
  if (!form.HasRenderingContext()) return pixels;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.Width, size.Height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// How many pixels differ by more than the tolerance in some channel.
std::size_t PixelsApart(const TPicture& a, const TPicture& b, int tolerance = 0) {
  std::size_t apart = 0;
  for (std::size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
    for (std::size_t c = 0; c < 3; ++c)
      if (std::abs(int(a[i + c]) - int(b[i + c])) > tolerance) {
        ++apart;
        break;
      }
  return apart;
}

// Pixels that are not the demo's dark blue background.
std::size_t SceneCoverage(const TPicture& p) {
  std::size_t covered = 0;
  for (std::size_t i = 0; i + 2 < p.size(); i += 3)
    if (!Near({p[i], p[i + 1], p[i + 2]}, {0, 0, 35}, 1)) ++covered;
  return covered;
}

// The switches the keys toggle in the context, and the normal that the next
// frame's curves inherit from the last drawing (the room's, once drawn).
const GLenum kSwitchable[] = {GL_LIGHT0,       GL_LIGHT1,      GL_LIGHT2,        GL_LIGHT3, GL_LIGHT4,
                              GL_LIGHT5,       GL_LIGHT6,      GL_LIGHT7,        GL_BLEND,  GL_FOG,
                              GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH};

struct TContextState {
  std::vector<bool> Enabled;
  std::array<GLfloat, 3> Normal{};
};

TContextState ReadContextState(TDemoForm& form) {
  TContextState state;
  if (!form.HasRenderingContext()) return state;
  for (GLenum cap : kSwitchable) state.Enabled.push_back(glIsEnabled(cap) == GL_TRUE);
  glGetFloatv(GL_CURRENT_NORMAL, state.Normal.data());
  return state;
}

// Everything a form's context holds that a stray call from another form
// would change: the switches, the normal, the lighting, the matrices.
std::vector<GLfloat> ContextFingerprint(TDemoForm& form) {
  std::vector<GLfloat> values;
  if (!form.HasRenderingContext()) return values;
  const TContextState state = ReadContextState(form);
  for (bool on : state.Enabled) values.push_back(on ? 1.0f : 0.0f);
  values.insert(values.end(), state.Normal.begin(), state.Normal.end());
  const auto append = [&values](GLenum name, std::size_t count) {
    std::array<GLfloat, 16> v{};
    glGetFloatv(name, v.data());
    values.insert(values.end(), v.begin(), v.begin() + std::ptrdiff_t(count));
  };
  append(GL_LIGHT_MODEL_AMBIENT, 4);
  append(GL_VIEWPORT, 4);
  append(GL_PROJECTION_MATRIX, 16);
  append(GL_MODELVIEW_MATRIX, 16);
  append(GL_FOG_END, 1);
  std::array<GLfloat, 4> light4{};
  glGetLightfv(GL_LIGHT4, GL_POSITION, light4.data());
  values.insert(values.end(), light4.begin(), light4.end());
  return values;
}

void ApplyContextState(TDemoForm& form, const TContextState& state) {
  ASSERT_TRUE(form.HasRenderingContext());
  for (std::size_t i = 0; i < state.Enabled.size(); ++i)
    state.Enabled[i] ? glEnable(kSwitchable[i]) : glDisable(kSwitchable[i]);
  glNormal3fv(state.Normal.data());
}

// A frame with the lights placed under this very camera: light 4 is placed
// under the model-view matrix the last frame left, so the frame before the
// lighting set-up decides where it lands.
void Relight(TDemoForm& form) {
  form.Perform(WM_PAINT, 0, 0);
  form.Perform(WM_SIZE, SIZE_RESTORED, DemoSizeLParam());
}

// Gives a fresh demo form the other's committed camera, appearance and
// context switches and compares the two frames they then draw.
void ExpectSameFrameAsAFreshForm(TDemoForm& form) {
  auto fresh = NewDemoForm();
  fresh->FCameraR = form.FCameraR;
  fresh->FCameraPhi = form.FCameraPhi;
  fresh->FCameraTheta = form.FCameraTheta;
  fresh->FCameraX = form.FCameraX;
  fresh->FCameraY = form.FCameraY;
  // The view keys' projection, as the storm's keys left it.
  if (form.Orthographic()) {
    fresh->SetOrthographic(true);
    fresh->SetOrthographicScale(form.OrthographicScale());
  }
  fresh->SetNatezenieSwiatlaOtoczenia(form.NatezenieSwiatlaOtoczenia());
  fresh->SetNieruchomyPokoj(form.NieruchomyPokoj());
  fresh->SetTeksturowanie(form.Teksturowanie());
  fresh->SetKolorTla(form.KolorTla());
  fresh->ShowAxes = form.ShowAxes;

  Relight(form);
  Relight(*fresh);
  ApplyContextState(*fresh, ReadContextState(form));
  form.Perform(WM_PAINT, 0, 0);
  const TPicture picture = Picture(form);
  fresh->Perform(WM_PAINT, 0, 0);
  EXPECT_EQ(PixelsApart(picture, Picture(*fresh)), 0u)
      << "camera R=" << form.FCameraR << " phi=" << form.FCameraPhi << " theta=" << form.FCameraTheta
      << " x=" << form.FCameraX << " y=" << form.FCameraY;
}

// ---- The message storm ----------------------------------------------------------

// Messages the framework, the demo or the platform's window procedure act on,
// drawn more often than the rest of 0..1023.
const UINT kHandled[] = {
    WM_SIZE,          WM_PAINT,       WM_CLOSE,       WM_KEYDOWN,       WM_KEYUP,         WM_SYSKEYDOWN,  WM_SYSKEYUP,
    WM_SYSCOMMAND,    WM_MOUSEMOVE,   WM_LBUTTONDOWN, WM_LBUTTONUP,     WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
    WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP,   WM_MBUTTONDBLCLK, WM_MOUSEWHEEL,    WM_SIZING,
};

// Keys with a meaning somewhere: the demo's, the window keys, their keypad
// look-alikes, modifiers.
const WORD kKeys[] = {
    '0',       '1',       '2',   '3',      '4',     '5',         '6',          '7',    '8',         '9',
    'A',       'B',       'M',   'N',      'T',     VK_OEM_PLUS, VK_OEM_MINUS, VK_ADD, VK_SUBTRACT, VK_NUMPAD0 + 1,
    VK_RETURN, VK_ESCAPE, VK_F1, VK_SHIFT, VK_MENU,
};

class TStorm {
 public:
  explicit TStorm(std::uint64_t seed) : FRandom(seed) {}

  TMessage Next() {
    const UINT msg = OneIn(4) ? Pick(kHandled) : UINT(Below(1024));
    return {msg, Parameter(msg, true), LPARAM(Parameter(msg, false)), 0};
  }

  // Now and then the loop delivers a timer tick in between.
  bool TickNow() { return OneIn(40); }

 private:
  // An edge value, a full 32- or 64-bit pattern, or a value that means
  // something to the message.
  std::uintptr_t Parameter(UINT msg, bool wParam) {
    constexpr unsigned kEdges = std::size(kEdgeParameters);
    const unsigned pick = unsigned(Below(kEdges + 4));
    if (pick < kEdges) return kEdgeParameters[pick];
    switch (pick - kEdges) {
      case 0: return std::uint32_t(FRandom());
      case 1: return std::uintptr_t(FRandom());
      default: return wParam ? MeaningfulWParam(msg) : MeaningfulLParam(msg);
    }
  }

  std::uintptr_t MeaningfulWParam(UINT msg) {
    static constexpr WPARAM kButtons[] = {
        MK_LBUTTON, MK_RBUTTON, MK_LBUTTON | MK_RBUTTON, MK_LBUTTON | MK_SHIFT, MK_RBUTTON | MK_CONTROL, MK_MBUTTON};
    switch (msg) {
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP: return Pick(kKeys);
      case WM_MOUSEWHEEL: return MAKEWPARAM(int(Pick(kButtons)), OneIn(2) ? WHEEL_DELTA : -WHEEL_DELTA);
      case WM_SYSCOMMAND: return (OneIn(2) ? SC_MAXIMIZE : SC_RESTORE) | Below(16);
      case WM_SIZE: return Below(3);  // restored, minimised, maximised
      default: return Pick(kButtons);
    }
  }

  std::uintptr_t MeaningfulLParam(UINT msg) {
    static constexpr LPARAM kKeyData[] = {0, KF_SHIFT, KF_CONTROL, KF_ALTDOWN, KF_REPEAT, KF_LBUTTON | KF_REPEAT};
    switch (msg) {
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP: return std::uintptr_t(1 | Pick(kKeyData));
      case WM_SIZE: return std::uintptr_t(MAKELPARAM(int(Below(2000)), int(Below(2000))));
      // A pointer inside the window, or captured a little beyond its edges.
      default: return std::uintptr_t(MAKELPARAM(int(Below(1200)) - 100, int(Below(800)) - 100));
    }
  }

  std::uint64_t Below(std::uint64_t n) { return FRandom() % n; }
  bool OneIn(std::uint64_t n) { return Below(n) == 0; }
  template <class T, std::size_t N>
  T Pick(const T (&values)[N]) {
    return values[Below(N)];
  }

  std::mt19937_64 FRandom;
};

constexpr int kStormMessages = 200000;
const std::uint64_t kStormSeeds[] = {0x5EED0001, 0x5EED0002, 0x5EED0003, 0x5EED0004};

class MessageStorm : public ::testing::TestWithParam<std::uint64_t> {
 protected:
  void TearDown() override {
    // What showing, hiding and maximising queued for the windows.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ClearRecordedBoxes();
  }
};

// The storm is shared among the seeds, each its own test, so they run side
// by side. F1 opens a box, which the test main's recorder closes at once;
// Escape and WM_CLOSE hide a form that is not the main one; Enter maximises
// or restores: nothing in it blocks or ends the run.
TEST_P(MessageStorm, LeavesAFiniteCameraAndAFormThatDrawsLikeAFreshOne) {
  auto form = NewDemoForm();
  TStorm storm(GetParam());
  for (int i = 0; i < kStormMessages / int(std::size(kStormSeeds)); ++i) {
    if (storm.TickNow() && form->Spinning()) form->Tick();
    const TMessage m = storm.Next();
    form->Perform(m.Msg, m.WParam, m.LParam);
  }
  ExpectFiniteCamera(*form);
  ExpectSoundGlState(*form);

  // The user lets go of whatever was held: the drags are committed.
  form->Perform(WM_LBUTTONUP, 0, 0);
  form->Perform(WM_RBUTTONUP, 0, 0);
  ExpectFiniteCamera(*form);
  {
    SCOPED_TRACE("the camera as the storm left it");
    ExpectSameFrameAsAFreshForm(*form);
  }
  {
    SCOPED_TRACE("the storm's angles, the scene in view");
    form->SetOrthographic(false);
    form->FCameraR = 10;
    form->FCameraX = form->FCameraY = 0;
    ExpectSameFrameAsAFreshForm(*form);
    EXPECT_GT(SceneCoverage(Picture(*form)), 2000u);
  }
  ExpectSoundGlState(*form);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MessageStorm, ::testing::ValuesIn(kStormSeeds),
                         [](const ::testing::TestParamInfo<std::uint64_t>& seed) {
                           return "Seed" + std::to_string(seed.index + 1);
                         });

// ---- Failure paths --------------------------------------------------------------

const std::string kNoPixelFormat = "Nie udało się ustalić formatu pikseli";
const std::string kNoContext = "Nie udało się pobrać uchwytu kontekstu grafiki";
const std::string kNotCurrent = "Inicjacja grafiki OpenGL nie powiodła się";

struct TFaultCase {
  const char* Name;
  unsigned Faults;
  std::vector<std::string> Messages;  // shown during construction, in order
};

const TFaultCase kFaultCases[] = {
    {"ChoosePixelFormat", wgl_faults::ChoosePixelFormat, {kNoPixelFormat, kNoContext}},
    {"SetPixelFormat", wgl_faults::SetPixelFormat, {kNoPixelFormat, kNoContext}},
    {"CreateContext", wgl_faults::CreateContext, {kNoContext}},
    {"MakeCurrent", wgl_faults::MakeCurrent, {kNotCurrent}},
};

std::vector<std::string> RecordedTexts() {
  std::vector<std::string> texts;
  for (const TMessageBoxRequest& box : RecordedBoxes()) texts.push_back(box.Text);
  return texts;
}

// Everything that reaches a form but Escape, which ends the exercise:
// frames, every key alone (once, so every toggle ends toggled), with Shift,
// Ctrl or Alt, both drags, the wheel both ways, sizes, system commands and
// ticks. Returns how many F1 presses it made.
int SendEverything(TDemoForm& form) {
  int aboutBoxes = 0;
  static constexpr LPARAM kKeyData[] = {0, KF_SHIFT, KF_CONTROL | KF_REPEAT};
  for (int key = 0; key <= 0xFF; ++key) {
    if (key == VK_ESCAPE) continue;
    for (LPARAM data : kKeyData) {
      form.Perform(WM_KEYDOWN, WPARAM(key), 1 | data);
      form.Perform(WM_KEYUP, WPARAM(key), 1 | data | KF_REPEAT);
      if (key == VK_F1) ++aboutBoxes;
    }
    form.Perform(WM_SYSKEYDOWN, WPARAM(key), 1 | KF_ALTDOWN);
    form.Perform(WM_SYSKEYUP, WPARAM(key), 1 | KF_ALTDOWN | KF_REPEAT);
  }
  const TMessage rest[] = {
      {WM_PAINT, 0, 0},
      {WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200)},
      {WM_SIZE, SIZE_MINIMIZED, 0},
      {WM_SIZING, 0, 0},
      {WM_SYSCOMMAND, SC_MAXIMIZE, 0},
      {WM_SYSCOMMAND, SC_RESTORE | 2, 0},
      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)},
      {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 30)},
      {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(65535, 65535)},
      {WM_LBUTTONUP, 0, 0},
      {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10)},
      {WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(90, 5)},
      {WM_RBUTTONUP, 0, 0},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10)},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, 0), 0},
  };
  for (const TMessage& m : rest) form.Perform(m.Msg, m.WParam, m.LParam);
  form.Perform(WM_KEYDOWN, VK_OEM_PLUS, 1);  // an ambient of its own
  form.StartFreeRotation(10, 1, 0.3f);
  for (int tick = 0; tick < 50; ++tick) form.Tick();
  return aboutBoxes;
}

class DemoContextFailure : public ::testing::TestWithParam<TFaultCase> {
 protected:
  void SetUp() override { ClearRecordedBoxes(); }
  void TearDown() override {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ClearRecordedBoxes();
  }
};

// The fault stays for the form's life, as a broken driver would. A healthy
// form, whose context is current meanwhile, must see none of it: every GL
// call the faulty form made would land in that context. Its ambient and its
// light 4, placed under another turn than its last frame's, show a stray
// lighting set-up.
TEST_P(DemoContextFailure, ReportsTheFailureAndThenTakesEveryInputHarmlessly) {
  const TFaultCase& c = GetParam();
  auto healthy = NewDemoForm();
  healthy->SetNatezenieSwiatlaOtoczenia(0.6f);
  healthy->FCameraPhi = 30;
  Relight(*healthy);
  healthy->FCameraPhi = 60;
  healthy->Perform(WM_PAINT, 0, 0);
  const TPicture healthyPicture = Picture(*healthy);
  const std::vector<GLfloat> healthyContext = ContextFingerprint(*healthy);
  ClearRecordedBoxes();

  TWglFaults faults(c.Faults);
  auto form = NewDemoForm();
  EXPECT_EQ(RecordedTexts(), c.Messages);
  for (const TMessageBoxRequest& box : RecordedBoxes()) EXPECT_EQ(box.Type, MB_OK);
  EXPECT_FALSE(form->HasRenderingContext());
  EXPECT_EQ(form->Caption(), "Ostrel, OpenGL ,   F1 - Pomoc");  // construction went on to the end
  EXPECT_TRUE(form->Spinning());

  ClearRecordedBoxes();
  ASSERT_TRUE(healthy->HasRenderingContext());  // the healthy context current
  const int aboutBoxes = SendEverything(*form);
  ExpectFiniteCamera(*form);
  // Only the about boxes, with the OpenGL version empty.
  ASSERT_EQ(RecordedBoxes().size(), std::size_t(aboutBoxes));
  for (const TMessageBoxRequest& box : RecordedBoxes())
    EXPECT_NE(box.Text.find("OpenGL, wersja \nGLU, wersja "), std::string::npos) << box.Text;

  // The healthy form's context is untouched: no error, no switch, no pixel.
  ASSERT_TRUE(healthy->HasRenderingContext());
  EXPECT_EQ(GlErrors(), std::vector<GLenum>{});
  EXPECT_EQ(ContextFingerprint(*healthy), healthyContext);
  EXPECT_EQ(PixelsApart(Picture(*healthy), healthyPicture), 0u);

  // Escape still closes it (a form that is not the main one hides).
  ASSERT_TRUE(form->HandleAllocated());
  SDL_ShowWindow(form->Handle()->Window);
  form->Perform(WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_TRUE(SDL_GetWindowFlags(form->Handle()->Window) & SDL_WINDOW_HIDDEN);
}

INSTANTIATE_TEST_SUITE_P(Faults, DemoContextFailure, ::testing::ValuesIn(kFaultCases), CaseName());

// As the main form, Escape ends the application's loop, after which the
// program returns 0. (The application stays terminated; nothing in this
// suite runs the loop.)
TEST(DemoContextFailureAsMainForm, EscapeEndsTheApplication) {
  TWglFaults faults(wgl_faults::CreateContext);
  ASSERT_EQ(Application->MainForm(), nullptr);
  TDemoForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_EQ(Application->MainForm(), form);
  form->Perform(WM_KEYDOWN, VK_RETURN, 1);
  form->Perform(WM_KEYDOWN, VK_F1, 1);
  EXPECT_FALSE(Application->Terminated());
  form->Perform(WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_TRUE(Application->Terminated());
  Application->DestroyForms();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  ClearRecordedBoxes();
}

// ---- Extremes -------------------------------------------------------------------

struct TSizeCase {
  const char* Name;
  WPARAM Kind;
  int Width, Height;
};

class ClientSizes : public ::testing::TestWithParam<TSizeCase> {};

// The viewport takes what the implementation can (GL_MAX_VIEWPORT_DIMS),
// the projection stays finite, nothing raises an error, and the next real
// size brings back the very frame of before.
TEST_P(ClientSizes, DrawWithoutErrorAndTheNextRealSizeRestoresTheFrame) {
  const TSizeCase& c = GetParam();
  auto form = NewDemoForm();
  Relight(*form);
  const TPicture before = Picture(*form);
  const int frames = form->Frames;

  form->Perform(WM_SIZE, c.Kind, MAKELPARAM(c.Width, c.Height));
  EXPECT_EQ(form->Frames, frames + 1);
  ASSERT_TRUE(form->HasRenderingContext());
  GLint most[2] = {};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], std::min(c.Width, most[0]));
  EXPECT_EQ(viewport[3], std::min(c.Height, most[1]));
  ExpectSoundGlState(*form);
  form->Perform(WM_PAINT, 0, 0);
  form->Perform(WM_SIZING, 0, 0);
  ExpectSoundGlState(*form);

  form->Perform(WM_SIZE, SIZE_RESTORED, DemoSizeLParam());
  form->Perform(WM_PAINT, 0, 0);
  EXPECT_EQ(PixelsApart(Picture(*form), before), 0u);
}

const TSizeCase kSizeCases[] = {
    {"OnePixel", SIZE_RESTORED, 1, 1},   {"Minimised", SIZE_MINIMIZED, 0, 0},
    {"Huge", SIZE_RESTORED, 8192, 8192}, {"LargestWords", SIZE_MAXIMIZED, 65535, 65535},
    {"ALine", SIZE_RESTORED, 8192, 1},
};

INSTANTIATE_TEST_SUITE_P(Extremes, ClientSizes, ::testing::ValuesIn(kSizeCases), CaseName());

// 2000 steps away, then back; 2000 towards, then back. The distance neither
// overflows nor reaches 0, and every way back passes through the distances
// at which the scene is in view again.
TEST(Wheel, TwoThousandStepsEachWayAndBack) {
  auto form = NewDemoForm();
  struct TPhase {
    int Delta;
    bool Returning;
  };
  const TPhase phases[] = {{WHEEL_DELTA, false}, {-WHEEL_DELTA, true}, {-WHEEL_DELTA, false}, {WHEEL_DELTA, true}};
  for (const TPhase& phase : phases) {
    SCOPED_TRACE(testing::Message() << "delta " << phase.Delta << (phase.Returning ? ", returning" : ""));
    bool backInView = false;
    for (int step = 1; step <= 2000; ++step) {
      // Real frames now and then, and at the end where the distance is extreme.
      form->Drawing = step % 100 == 0 || step > 1990;
      form->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, phase.Delta), 0);
      ASSERT_TRUE(std::isfinite(form->FCameraR) && form->FCameraR >= FLT_MIN) << "step " << step;
      if (phase.Returning && !backInView && form->FCameraR > 5 && form->FCameraR < 20) {
        backInView = true;
        form->Drawing = true;
        form->Perform(WM_PAINT, 0, 0);
        EXPECT_GT(SceneCoverage(Picture(*form)), 2000u) << "R " << form->FCameraR;
      }
    }
    EXPECT_EQ(backInView, phase.Returning);
    ExpectSoundGlState(*form);
    EXPECT_TRUE(AllFinite(Matrix(GL_MODELVIEW_MATRIX)));
  }
}

// The float properties and the damping given to StartFreeRotation, fed
// not-a-number, infinities and huge values; then the spin ticks on.
struct TFloatCase {
  const char* Name;
  float Value;
  float StoredAmbient;  // what the clamping setter keeps
  bool Damps;           // counts as a damping (> 0): the first tick stops the spin
};

const TFloatCase kFloatCases[] = {
    {"NaN", kNaN, 0, false},      {"PlusInfinity", kInf, 1, true}, {"MinusInfinity", -kInf, 0, false},
    {"PlusHuge", 1e30f, 1, true}, {"MinusHuge", -1e30f, 0, false}, {"Largest", FLT_MAX, 1, true},
};

class FloatProperties : public ::testing::TestWithParam<TFloatCase> {};

void ExpectSpinAfterTicks(TDemoForm& form, bool stopped) {
  const float phi = form.FCameraPhi;
  for (int tick = 0; tick < 20; ++tick)
    if (form.Spinning()) form.Tick();
  ExpectFiniteCamera(form);
  EXPECT_EQ(form.Spinning(), !stopped);
  if (stopped) {
    EXPECT_EQ(form.FSpeedPhi, 0.0f);
    EXPECT_EQ(form.FSpeedTheta, 0.0f);
  } else {
    EXPECT_EQ(form.FSpeedPhi, 10.0f);
    EXPECT_EQ(form.FSpeedTheta, 1.0f);
    EXPECT_NEAR(std::remainder(double(form.FCameraPhi) - phi, 360.0), 20.0, 1e-3);
  }
}

TEST_P(FloatProperties, AreClampedOrTakenWithoutLeavingTheFiniteCamera) {
  const TFloatCase& c = GetParam();
  auto form = NewDemoForm();
  {
    SCOPED_TRACE("ambient intensity");
    form->SetNatezenieSwiatlaOtoczenia(c.Value);
    EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), c.StoredAmbient);
    ASSERT_TRUE(form->HasRenderingContext());
    GLfloat ambient[4] = {};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_EQ(ambient[0], c.StoredAmbient);
    // The keys step on from there.
    form->Perform(WM_KEYDOWN, c.StoredAmbient > 0 ? VK_OEM_MINUS : VK_OEM_PLUS, 1);
    EXPECT_NEAR(form->NatezenieSwiatlaOtoczenia(), c.StoredAmbient > 0 ? 0.99f : 0.01f, 1e-6f);
    ExpectSoundGlState(*form);
  }
  {
    SCOPED_TRACE("damping property");
    form->SetSwobodneObrotyWygaszanie(c.Value);
    form->StartFreeRotation(10, 1, -1);  // a negative damping keeps the one set
    ExpectSpinAfterTicks(*form, c.Damps);
  }
  {
    SCOPED_TRACE("damping of StartFreeRotation");
    form->SetSwobodneObrotyWygaszanie(0);
    form->StartFreeRotation(10, 1, c.Value);
    // Only a damping >= 0 is taken; NaN and negative ones keep the 0.
    EXPECT_EQ(form->SwobodneObrotyWygaszanie() == c.Value, c.Value >= 0);
    ExpectSpinAfterTicks(*form, c.Damps);
  }
  ExpectSoundGlState(*form);
}

INSTANTIATE_TEST_SUITE_P(Values, FloatProperties, ::testing::ValuesIn(kFloatCases), CaseName());

// Huge speeds from code turn the angles by huge steps, which stay finite.
TEST(FreeRotation, HugeSpeedsKeepTheAnglesFinite) {
  auto form = NewDemoForm();
  for (float speed : {1e30f, -1e30f, FLT_MAX, -FLT_MAX}) {
    form->StartFreeRotation(speed, -speed, 0);
    for (int tick = 0; tick < 5; ++tick) form->Tick();
    ExpectFiniteCamera(*form);
  }
  ExpectSoundGlState(*form);
}

// A week of 10 ms ticks of the demo's spin (1 and 0.1 degrees a tick). Left
// to grow, the angles would freeze within two days: phi once a step of 1 is
// half the float spacing (at 2^24), theta once 0.1 is (at 2^21). They must
// turn at their speed to the end.
TEST(FreeRotation, AWeekOfTicksKeepsTurningAtTheDemosSpeed) {
  constexpr long kWeekOfTicks = 7L * 24 * 60 * 60 * 100;
  auto form = NewDemoForm();
  ASSERT_TRUE(form->Spinning());
  ASSERT_EQ(form->FSpeedPhi, 10.0f);
  ASSERT_EQ(form->FSpeedTheta, 1.0f);
  form->Drawing = false;
  for (long tick = 0; tick < kWeekOfTicks; ++tick) form->Tick();
  form->Drawing = true;
  ExpectFiniteCamera(*form);
  // Whole degrees add up exactly: a week of them is a whole number of turns.
  EXPECT_EQ(std::fmod(double(form->FCameraPhi), 360.0), 0.0) << form->FCameraPhi;

  for (float startTheta : {form->FCameraTheta, 2097152.0f, 16777216.0f}) {
    SCOPED_TRACE(testing::Message() << "theta from " << startTheta);
    form->FCameraTheta = startTheta;
    const double phi = form->FCameraPhi, theta = form->FCameraTheta;
    constexpr int kTicks = 100;
    for (int tick = 0; tick < kTicks; ++tick) form->Tick();
    EXPECT_NEAR(std::remainder(form->FCameraPhi - phi, 360.0), kTicks * 1.0, 1e-6);
    // Within the spacing of floats below the turning-back point.
    EXPECT_NEAR(std::remainder(form->FCameraTheta - theta, 360.0), kTicks * 0.1, kTicks * 0.1 * 0.02);
  }
  ExpectSoundGlState(*form);
}

}  // namespace
