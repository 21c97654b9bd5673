// TOstrel as a window: construction and destruction, the rendering context
// and what happens when it cannot be made, the projection, the routing of
// window messages, the window keys and the about box.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "Backend.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "OstrelTestForm.h"

namespace {

using Vec4 = std::array<GLfloat, 4>;
using Matrix = std::array<GLfloat, 16>;
using Viewport = std::array<GLint, 4>;

const Rgb kRed{255, 0, 0};
// Values that the forms here do not set themselves. If they are still in place after a message,
// that message did not touch the viewport.
constexpr Viewport kSentinelViewport{1, 2, 3, 4};
// The last component is 1, which makes it a light at a point. With 0 it would be a direction, and
// moving the camera would not shift it.
constexpr Vec4 kLampPosition{1, 2, 3, 1};

std::string GlText(GLenum name) {
  const GLubyte* s = glGetString(name);
  // OpenGL returns null when no context is current, and a std::string must not be built from null.
  return s ? reinterpret_cast<const char*>(s) : "";
}

// GLU gives its version without a rendering context, so this also serves the forms whose context
// could not be made.
std::string GluVersion() { return reinterpret_cast<const char*>(gluGetString(GLU_VERSION)); }

Viewport CurrentViewport() {
  Viewport v{};
  glGetIntegerv(GL_VIEWPORT, v.data());
  return v;
}

// Acts on the context that is current, so it must be called after the form under test has made its
// own.
void SetSentinelViewport() {
  glViewport(kSentinelViewport[0], kSentinelViewport[1], kSentinelViewport[2], kSentinelViewport[3]);
}

Matrix ProjectionMatrix() {
  Matrix m{};
  glGetFloatv(GL_PROJECTION_MATRIX, m.data());
  return m;
}

// OpenGL multiplies a light's position by the model-view matrix at the moment it is set and stores
// the result. What comes back here is therefore in eye coordinates, not the values that were
// passed in.
Vec4 LightPosition(GLenum light) {
  Vec4 p{};
  glGetLightfv(light, GL_POSITION, p.data());
  return p;
}

// The red, green and blue of the light-model ambient colour.
void ExpectAmbient(float n) {
  Vec4 a{};
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, a.data());
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(a[i], n) << "component " << i;
}

void ExpectNear(const Vec4& actual, const Vec4& expected) {
  for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "component " << i;
}

// The frustum (-0.1, 0.1, -0.1 a, 0.1 a, 0.3, 100) with aspect a = h / w.
void ExpectFrustumOfAspect(const Matrix& m, double aspect) {
  // The matrix is stored by columns. With the near plane at 0.3, the first entry is 2 * 0.3 / 0.2
  // = 3, and the sixth is the same divided by the aspect, so 6 for a window of 100 by 50. The
  // entries m[8] and m[9] vanish because the frustum is symmetric, and the depth terms come from
  // the planes at 0.3 and 100.
  EXPECT_NEAR(m[0], 3.0, 1e-5);
  EXPECT_NEAR(m[5], 3.0 / aspect, 1e-4);
  EXPECT_NEAR(m[8], 0.0, 1e-6);
  EXPECT_NEAR(m[9], 0.0, 1e-6);
  EXPECT_NEAR(m[10], -100.3 / 99.7, 1e-5);
  EXPECT_NEAR(m[11], -1.0, 1e-6);
  EXPECT_NEAR(m[14], -60.0 / 99.7, 1e-5);
}

bool Visible(TForm& form) { return (SDL_GetWindowFlags(form.Handle()->Window) & SDL_WINDOW_SHOWN) != 0; }

// The calls a form's hooks received since the given point of its log.
std::vector<std::string> CallsSince(const TTestForm& form, std::size_t from) {
  return {form.Calls.begin() + std::ptrdiff_t(from), form.Calls.end()};
}

// "Ostrel 1.1", a line of the form's own, an empty line, then the versions.
void ExpectAboutBox(const TMessageBoxRequest& box, TForm& form, const std::string& glVersion) {
  EXPECT_EQ(box.Caption, "TOstrel");
  EXPECT_EQ(box.Type, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(box.Owner, form.Handle());
  const std::string head = "Ostrel 1.1\n";
  const std::string tail = "\n\nOpenGL, wersja " + glVersion + "\nGLU, wersja " + GluVersion();
  // This has to stop the test before the cuts below. With a shorter text the unsigned subtractions
  // would wrap round to huge numbers and substr would throw or cut at the wrong place.
  ASSERT_GT(box.Text.size(), head.size() + tail.size()) << box.Text;
  EXPECT_EQ(box.Text.substr(0, head.size()), head);
  EXPECT_EQ(box.Text.substr(box.Text.size() - tail.size()), tail);
  // What is left between head and tail is the form's own line. Its wording is left open; it just
  // may not be empty or contain a line break.
  const std::string line = box.Text.substr(head.size(), box.Text.size() - head.size() - tail.size());
  EXPECT_EQ(line.find('\n'), std::string::npos) << "one line between the title and the versions: " << line;
}

// Names a parameterised case after its row.
struct CaseName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& row) const {
    // Works for each row type that has a name field. GoogleTest requires these names to be unique
    // within a suite and made of letters and digits.
    return row.param.name;
  }
};

class OstrelForm : public ::testing::Test {
 protected:
  // The list of recorded boxes is shared by the whole test program, so it is emptied on both sides
  // of a test and leftovers cannot change a count.
  void SetUp() override { ClearRecordedBoxes(); }
  void TearDown() override { ClearRecordedBoxes(); }
};

// --- Construction and destruction ---------------------------------------------

// Records, each time its lights are set up, whether its own context was
// current; places light 0 at kLampPosition.
class TLampForm : public TTestForm {
 public:
  explicit TLampForm(TComponent* AOwner) : TTestForm(AOwner) {
    // The hook is set in the constructor, before the form gets its context, so it is already there
    // for the one light set-up that construction does.
    SceneLights = [this] {
      ContextCurrentAtSetup.push_back(FGLContext != nullptr && wglGetCurrentContext() == FGLContext);
      CaptionAtSetup.push_back(Caption());
      glLightfv(GL_LIGHT0, GL_POSITION, kLampPosition.data());
    };
  }
  std::vector<bool> ContextCurrentAtSetup;
  std::vector<std::string> CaptionAtSetup;
};

TEST_F(OstrelForm, ConstructionSetsUpTheDerivedLightsOnceWithItsContextCurrentBeforeTheCaption) {
  auto form = MakeForm<TLampForm>();

  // The window's first size message arrives before any context exists and
  // draws nothing; the derived lights are set up once, in the projection step.
  EXPECT_EQ(form->Calls, (std::vector<std::string>{"RenderFrame", "SetupSceneLights"}));
  EXPECT_EQ(form->ContextCurrentAtSetup, std::vector<bool>{true});
  // The lights still see the caption from the resource; the one with the OpenGL version follows
  // after them.
  EXPECT_EQ(form->CaptionAtSetup, std::vector<std::string>{"TestForm"});
  ASSERT_TRUE(form->HasRenderingContext());
  EXPECT_EQ(form->Caption(), "Ostrel, OpenGL " + GlText(GL_VERSION));
  ExpectNear(LightPosition(GL_LIGHT0), kLampPosition);  // under the identity
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OstrelForm, ConstructionLeavesTheFieldsAtTheirStartingValues) {
  auto form = MakeForm();

  EXPECT_EQ(form->KolorTla(), 0);
  EXPECT_TRUE(form->ObslugaMyszy());
  EXPECT_FLOAT_EQ(form->FCameraR, 10.0f);
  EXPECT_EQ(form->FCameraPhi, 0.0f);
  EXPECT_EQ(form->FCameraTheta, 0.0f);
  EXPECT_EQ(form->FCameraX, 0.0f);
  EXPECT_EQ(form->FCameraY, 0.0f);
  EXPECT_TRUE(form->SwobodneObroty());
  EXPECT_EQ(form->SwobodneObrotyWygaszanie(), 0.3f);
  EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), 0.3f);
  EXPECT_FALSE(form->FMaximized);
  EXPECT_FALSE(form->NieruchomyPokoj());
  // With red in the lowest byte this is blue.
  EXPECT_EQ(form->NieruchomyPokoj_Kolor(), 0xFF0000);
  EXPECT_TRUE(form->Teksturowanie());
  EXPECT_FALSE(form->GetMgla());
  EXPECT_FALSE(form->ShowInfo);
  EXPECT_FALSE(form->ShowAxes);
  ASSERT_NE(form->FRotationTimer, nullptr);
  // The timer exists from the start but stands still until StartFreeRotation enables it, as the
  // last tests of this file show.
  EXPECT_FALSE(form->FRotationTimer->Enabled());
  EXPECT_EQ(form->FRotationTimer->Interval(), 10u);
  EXPECT_EQ(form->FRotationTimer->Owner(), form.get());
  EXPECT_TRUE(RecordedBoxes().empty());
}

// Writes three properties from its resource, before it has a context.
class TPresetForm : public TTestForm {
 public:
  using TTestForm::TTestForm;

 protected:
  void ReadState() override {
    SetKolorTla(0x00FF00);
    SetNatezenieSwiatlaOtoczenia(0.7f);
    SetMgla(true);
  }
};

TEST_F(OstrelForm, PropertiesWrittenFromTheResourceStoreAndTouchNoOtherFormsContext) {
  auto other = MakeForm();
  // A stray OpenGL call made while the second form reads its properties would land in this
  // context, where the checks at the end would find it.
  other->SetKolorTla(0x0000FF);  // red, in the context current while the next form is built

  auto preset = MakeForm<TPresetForm>();

  // The setters run before there is a context and construction paints nothing, so no scene has
  // been drawn up to here. The paint message below brings the first one.
  EXPECT_EQ(std::count(preset->Calls.begin(), preset->Calls.end(), "DrawScene"), 0);
  EXPECT_EQ(preset->KolorTla(), 0x00FF00);               // the only one a resource keeps
  EXPECT_EQ(preset->NatezenieSwiatlaOtoczenia(), 0.3f);  // set again by construction
  EXPECT_FALSE(preset->GetMgla());                       // lost: it lives in a context only
  preset->Perform(WM_PAINT, 0, 0);
  EXPECT_TRUE(Near(ReadPixel(kFormWidth / 2, kFormHeight / 2), {0, 255, 0}));

  // The paint above worked in the context of preset, while the pixel, fog and ambient checks that
  // follow are meant for that of other.
  ASSERT_TRUE(other->HasRenderingContext());
  EXPECT_TRUE(Near(ReadPixel(kFormWidth / 2, kFormHeight / 2), kRed));
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  ExpectAmbient(0.3f);
}

TEST_F(OstrelForm, DestructionLeavesNoContextCurrentAndOtherFormsDrawingTheirOwn) {
  auto kept = MakeForm();
  kept->SetKolorTla(0x0000FF);
  auto destroyed = MakeForm();
  destroyed->SetKolorTla(0x00FF00);

  // This form was built and drawn last, so its context is the current one and has to be released
  // before it is deleted.
  destroyed.reset();

  // Both views are checked, since the WGL layer and SDL could disagree about which context is
  // current.
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
  // With no context current after the deletion, the remaining form must make its own current again
  // to draw.
  kept->Perform(WM_PAINT, 0, 0);
  ASSERT_TRUE(kept->HasRenderingContext());
  EXPECT_TRUE(Near(ReadPixel(kFormWidth / 2, kFormHeight / 2), kRed));
}

// A program may show several viewers. Destroying one that is not the main
// form leaves the loop running; destroying the main form ends it with its
// quit request (not by Terminate). Run ends for good, so in a child process.
TEST_F(OstrelForm, OnlyTheMainViewersDestructionEndsRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In the child, the second viewer is deleted on tick 2 and the main form on tick 20. The 18
  // ticks between them show that Run went on, and ranOn notes that the main form was still
  // registered. Exit code 0 also needs Terminated to be false at the end. A loop that does not
  // stop is ended by the watchdog with code 2 after ten seconds.
  EXPECT_EXIT(
      {
        TTestForm* main = nullptr;
        Application->CreateForm(main);
        auto* second = NewForm<TTestForm>(Application);
        second->Show();
        TTimer watchdog(nullptr);
        watchdog.SetInterval(10000);
        watchdog.OnTimer = [](TObject*) { std::_Exit(2); };
        TTimer steps(nullptr);
        steps.SetInterval(5);
        int ticks = 0;
        bool ranOn = false;
        steps.OnTimer = [&](TObject*) {
          ++ticks;
          if (ticks == 2) delete second;
          if (ticks == 20) {
            ranOn = Application->MainForm() == main;
            delete main;
          }
        };
        Application->Run();
        std::exit(ranOn && ticks >= 20 && !Application->Terminated() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// --- Lights under the model-view matrix the last frame left -------------------

struct LightPlacementCase {
  const char* name;
  float r, phi, dragPhi, theta, x, y;
  // Three components are used; the fourth just fills the array.
  Vec4 sceneTranslation;  // what DrawScene adds to the matrix
  // For TurnAndPan, a turn of 90 degrees about the vertical axis takes (1, 2, 3) to (3, 2, -1).
  // The pan adds 0.5 to x and the distance of 5 is taken from z, which gives (3.5, 2, -6).
  // TurnInProgress expects the same, because the stored 45 degrees and the 45 of the running drag
  // add up.
  Vec4 expectedEyePosition;
};

class LightPlacement : public OstrelForm, public ::testing::WithParamInterface<LightPlacementCase> {};

TEST_P(LightPlacement, LightsSetUpAfterAFrameLandUnderThatFramesMatrix) {
  const LightPlacementCase& c = GetParam();
  auto form = MakeForm<TLampForm>();
  form->FCameraR = c.r;
  form->FCameraPhi = c.phi;
  form->FDragPhi = c.dragPhi;
  form->FCameraTheta = c.theta;
  form->FCameraX = c.x;
  form->FCameraY = c.y;
  form->Scene = [&] { glTranslatef(c.sceneTranslation[0], c.sceneTranslation[1], c.sceneTranslation[2]); };
  // This frame leaves its camera matrix, together with the scene's own translation, in place as
  // the model-view matrix.
  form->Perform(WM_PAINT, 0, 0);

  form->Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(kFormWidth, kFormHeight));  // relights, then draws

  // For Tilt, 90 degrees about the x axis takes (1, 2, 3) to (1, -3, 2); the pan of -1 and the
  // distance of 10 give (1, -4, -8). A translation by the scene acts before the turn: (1, 3, 3)
  // becomes (3, 3, -1) and ends at (3.5, 3, -6).
  ExpectNear(LightPosition(GL_LIGHT0), c.expectedEyePosition);
}

// (1, 2, 3) turned, panned and moved away from the eye by hand.
INSTANTIATE_TEST_SUITE_P(
    Frames, LightPlacement,
    ::testing::Values(LightPlacementCase{"Camera", 10, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {1, 2, -7, 1}},
                      LightPlacementCase{"TurnAndPan", 5, 90, 0, 0, 0.5f, 0, {0, 0, 0, 0}, {3.5f, 2, -6, 1}},
                      LightPlacementCase{"TurnInProgress", 5, 45, 45, 0, 0.5f, 0, {0, 0, 0, 0}, {3.5f, 2, -6, 1}},
                      LightPlacementCase{"Tilt", 10, 0, 0, 90, 0, -1, {0, 0, 0, 0}, {1, -4, -8, 1}},
                      LightPlacementCase{
                          "SceneAddsATranslation", 5, 90, 0, 0, 0.5f, 0, {0, 1, 0, 0}, {3.5f, 3, -6, 1}}),
    CaseName());

// --- Projection ----------------------------------------------------------------

// SetClientSize in pixels, before the window exists (a viewer's constructor)
// or after: the window, its drawable, ClientWidth and the viewport all get
// that size, and keep it once the window is shown.
class TSizedForm : public TTestForm {
 public:
  explicit TSizedForm(TComponent* AOwner) : TTestForm(AOwner) { SetClientSize(300, 200); }
};

TEST_F(OstrelForm, SetClientSizeBeforeOrAfterTheWindowExistsGivesThatManyPixels) {
  struct TCase {
    const char* when;
    bool inConstructor;
  };
  for (const TCase& c : {TCase{"in the constructor", true}, TCase{"after construction", false}}) {
    SCOPED_TRACE(c.when);
    std::unique_ptr<TTestForm> form(c.inConstructor ? NewForm<TSizedForm>(nullptr) : NewForm<TTestForm>(nullptr));
    if (!c.inConstructor) form->SetClientSize(300, 200);
    form->Show();
    // The window system may confirm a new size late, so up to 200 rounds of about 1 ms are
    // allowed. The few rounds after that would bring in a late size event that changes it again.
    for (int i = 0; i < 200 && (form->ClientWidth() != 300 || form->ClientHeight() != 200); ++i) {
      Application->ProcessMessages();
      SDL_Delay(1);
    }
    for (int i = 0; i < 5; ++i) Application->ProcessMessages();  // what showing it brings
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(form->ClientHeight(), 200);
    int w = 0, h = 0;
    // SDL reports a window's size in screen units, which can differ from pixels on a scaled
    // display, so the drawable is asked for the true pixel count.
    SDL_GL_GetDrawableSize(form->Handle()->Window, &w, &h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    ASSERT_TRUE(form->HasRenderingContext());
    EXPECT_EQ(CurrentViewport(), (Viewport{0, 0, 300, 200}));
  }
}

struct SizeCase {
  const char* name;
  int width, height;
};

class Projection : public OstrelForm, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(Projection, SizeMessageSetsViewportAndFrustumOfTheClientArea) {
  const SizeCase& c = GetParam();
  auto form = MakeForm();

  // The message carries the width in its low word and the height in its high word. The window
  // itself keeps its size, so viewport and frustum have to follow the message.
  form->Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.width, c.height));

  EXPECT_EQ(CurrentViewport(), (Viewport{0, 0, c.width, c.height}));
  // The aspect is height over width: 0.5 for 100 by 50, and 2 for 50 by 100. The inner cast rounds
  // it to single precision before the comparison.
  ExpectFrustumOfAspect(ProjectionMatrix(), double(float(double(c.height) / c.width)));
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  // If the projection stayed selected, the camera's moves and turns in the next frame would be
  // multiplied into the wrong matrix.
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Projection,
                         ::testing::Values(SizeCase{"Landscape", 160, 120}, SizeCase{"Wide", 100, 50},
                                           SizeCase{"Tall", 50, 100}, SizeCase{"Odd", 333, 101}),
                         CaseName());

class EmptyClientArea : public OstrelForm, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(EmptyClientArea, LeavesAFiniteProjectionThatTheNextRealSizeReplaces) {
  const SizeCase& c = GetParam();
  auto form = MakeForm();
  // OpenGL keeps an error flag until it is read, and one call reads one flag. Emptying them first
  // ties an error found below to the size message.
  while (glGetError() != GL_NO_ERROR) {
  }

  form->Perform(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(c.width, c.height));

  // A height of 0 gives an aspect of 0, where the top and bottom planes coincide and glFrustum
  // reports an error; a width of 0 would divide by zero. Neither may reach OpenGL.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_EQ(CurrentViewport(), (Viewport{0, 0, c.width, c.height}));
  for (GLfloat v : ProjectionMatrix()) EXPECT_TRUE(std::isfinite(v)) << v;

  // One usable size must be enough to recover, with nothing left over from the empty one.
  form->Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 50));
  ExpectFrustumOfAspect(ProjectionMatrix(), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EmptyClientArea,
                         ::testing::Values(SizeCase{"NoWidth", 0, 120}, SizeCase{"NoHeight", 160, 0},
                                           SizeCase{"Nothing", 0, 0}),
                         CaseName());

// --- Message routing -------------------------------------------------------------

struct RoutingCase {
  const char* name;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  std::vector<std::string> calls;  // what the form's hooks receive
  Viewport viewport;               // after the message
};

// The order matters: the lights are set up in the projection step, before the frame that uses
// them. A paint message skips that step, which is why the next list lacks it.
const std::vector<std::string> kProjectionAndFrame{"SetupSceneLights", "RenderFrame", "DrawScene"};
const std::vector<std::string> kFrame{"RenderFrame", "DrawScene"};

class Routing : public OstrelForm, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(Routing, EachMessageSetsUpAndDrawsAsItsRowSays) {
  const RoutingCase& c = GetParam();
  auto form = MakeForm();
  // Construction sets a viewport of its own, so the marker goes in afterwards.
  SetSentinelViewport();
  const std::size_t before = form->Calls.size();

  form->Perform(c.msg, c.wParam, c.lParam);

  EXPECT_EQ(CallsSince(*form, before), c.calls);
  // The sizing message carries no size in its row, so the form's present client area is expected;
  // the size message expects the numbers it brought.
  EXPECT_EQ(CurrentViewport(), c.viewport);
  EXPECT_FALSE(form->FMaximized);
  EXPECT_TRUE(RecordedBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Messages, Routing,
    ::testing::Values(
        RoutingCase{"Size", WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 50), kProjectionAndFrame, {0, 0, 100, 50}},
        RoutingCase{"Sizing", WM_SIZING, 0, 0, kProjectionAndFrame, {0, 0, kFormWidth, kFormHeight}},
        RoutingCase{"Paint", WM_PAINT, 0, 0, kFrame, kSentinelViewport},
        RoutingCase{"KeyUp", WM_KEYUP, VK_RETURN, 0, {}, kSentinelViewport},
        RoutingCase{"OtherKey", WM_KEYDOWN, 'A', 0, {}, kSentinelViewport},
        RoutingCase{"Minimize", WM_SYSCOMMAND, SC_MINIMIZE, 0, {}, kSentinelViewport},
        RoutingCase{"MiddleButton", WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(5, 5), {}, kSentinelViewport},
        RoutingCase{"DoubleClick", WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5), {}, kSentinelViewport},
        RoutingCase{"MoveWithoutButtons", WM_MOUSEMOVE, 0, MAKELPARAM(9, 9), {}, kSentinelViewport}),
    CaseName());

// --- Window keys -------------------------------------------------------------------

struct KeyCase {
  const char* name;
  UINT msg;
  WORD key;
  LPARAM keyData;
  bool toggles;     // Enter's maximise / restore
  bool showsAbout;  // F1's box
};

class WindowKeys : public OstrelForm, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(WindowKeys, OnlyOrdinaryKeyDownsActWhateverShiftOrControlSay) {
  const KeyCase& c = GetParam();
  auto form = MakeForm();
  // Shown before the marker viewport is set, because showing a window can bring size messages that
  // would overwrite it.
  form->Show();
  SetSentinelViewport();
  const int lightSetups = form->SceneLightSetups;

  form->Perform(c.msg, c.key, c.keyData);

  EXPECT_EQ(form->FMaximized, c.toggles);
  // One more light set-up stands for one more run of the projection step.
  EXPECT_EQ(form->SceneLightSetups - lightSetups, c.toggles ? 1 : 0);
  // No messages are pumped here, so the new window size has not arrived, and a toggle recomputes
  // the viewport for the client area the form was built with.
  EXPECT_EQ(CurrentViewport(), (c.toggles ? Viewport{0, 0, kFormWidth, kFormHeight} : kSentinelViewport));
  EXPECT_EQ(RecordedBoxes().size(), c.showsAbout ? 1u : 0u);
  EXPECT_TRUE(Visible(*form));  // Escape among these closes nothing
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowKeys,
                         ::testing::Values(KeyCase{"Enter", WM_KEYDOWN, VK_RETURN, 0, true, false},
                                           KeyCase{"ShiftEnter", WM_KEYDOWN, VK_RETURN, KF_SHIFT, true, false},
                                           KeyCase{"ControlEnter", WM_KEYDOWN, VK_RETURN, KF_CONTROL, true, false},
                                           KeyCase{"RepeatedEnter", WM_KEYDOWN, VK_RETURN, KF_REPEAT, true, false},
                                           KeyCase{"AltEnter", WM_SYSKEYDOWN, VK_RETURN, KF_ALTDOWN, false, false},
                                           KeyCase{"EnterReleased", WM_KEYUP, VK_RETURN, 0, false, false},
                                           KeyCase{"F1", WM_KEYDOWN, VK_F1, 0, false, true},
                                           KeyCase{"ShiftF1", WM_KEYDOWN, VK_F1, KF_SHIFT, false, true},
                                           KeyCase{"AltF1", WM_SYSKEYDOWN, VK_F1, KF_ALTDOWN, false, false},
                                           KeyCase{"F1Released", WM_KEYUP, VK_F1, 0, false, false},
                                           KeyCase{"AltEscape", WM_SYSKEYDOWN, VK_ESCAPE, KF_ALTDOWN, false, false},
                                           KeyCase{"EscapeReleased", WM_KEYUP, VK_ESCAPE, 0, false, false}),
                         CaseName());

TEST_F(OstrelForm, EnterTwiceMaximisesThenRestoresRecomputingTheProjectionEachTime) {
  auto form = MakeForm();
  for (const bool maximized : {true, false}) {
    SetSentinelViewport();
    const int lightSetups = form->SceneLightSetups;

    form->Perform(WM_KEYDOWN, VK_RETURN, 0);
    // Lets the size change that follows from maximising or restoring reach the form before it is
    // measured.
    Application->ProcessMessages();

    EXPECT_EQ(form->FMaximized, maximized);
    // Exactly one set-up per key press, with whatever the pump delivered already included.
    EXPECT_EQ(form->SceneLightSetups - lightSetups, 1);
    // Compared with the form's own client area, because a maximised size depends on the display.
    EXPECT_EQ(CurrentViewport(), (Viewport{0, 0, form->ClientWidth(), form->ClientHeight()}));
  }
  EXPECT_EQ(form->ClientWidth(), kFormWidth);
  EXPECT_EQ(form->ClientHeight(), kFormHeight);
}

TEST_F(OstrelForm, KeysAreReadAfterTheFormsKeyEventHasRun) {
  auto form = MakeForm();
  form->KeyPreview = true;
  std::vector<bool> maximizedInHandler;
  // The key is passed by reference, and the form acts on the value the handler leaves in it.
  form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
    maximizedInHandler.push_back(form->FMaximized);
    if (key == VK_RETURN)
      key = VK_F1;  // the handler turns Enter into F1
    else if (key == VK_F1)
      key = 0;  // and swallows F1
  };

  form->Perform(WM_KEYDOWN, VK_RETURN, 0);
  // The first key was Enter and became F1, so it shows the box and does not maximise. This one is
  // F1 and becomes 0, so nothing happens. One box in total is the result.
  form->Perform(WM_KEYDOWN, VK_F1, 0);

  EXPECT_EQ(maximizedInHandler, (std::vector<bool>{false, false}));
  EXPECT_FALSE(form->FMaximized);
  EXPECT_EQ(RecordedBoxes().size(), 1u);
}

TEST_F(OstrelForm, EscapeClosesAFormThatIsNotTheMainOne) {
  auto form = MakeForm();
  form->Show();
  // Without this the later check for a hidden window would pass for a form that was not shown at
  // all.
  ASSERT_TRUE(Visible(*form));

  form->Perform(WM_KEYDOWN, VK_ESCAPE, 0);

  EXPECT_FALSE(Visible(*form));
  EXPECT_FALSE(Application->Terminated());
  form->Perform(WM_PAINT, 0, 0);  // a closed form still draws
  EXPECT_EQ(form->Calls.back(), "DrawScene");
}

// Ending the application cannot be undone, so it happens in a child process
// that runs this test alone.
TEST_F(OstrelForm, EscapeOnTheMainFormEndsTheApplication) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Escape with Alt is sent first and must leave the application running; plain Escape then ends
  // it. The child exits with 0 only if all three readings agree, so an early end fails as much as
  // a missing one.
  EXPECT_EXIT(
      {
        TTestForm* main = nullptr;
        Application->CreateForm(main);
        const bool runningBefore = !Application->Terminated();
        main->Perform(WM_SYSKEYDOWN, VK_ESCAPE, KF_ALTDOWN);
        const bool runningAfterAlt = !Application->Terminated();
        main->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
        std::exit(runningBefore && runningAfterAlt && Application->Terminated() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

struct SysCommandCase {
  const char* name;
  WPARAM command;
  bool maximizedBefore, maximizedAfter;
};

class SystemCommands : public OstrelForm, public ::testing::WithParamInterface<SysCommandCase> {};

TEST_P(SystemCommands, RecordTheCommandWithItsLowBitsClearedAndSteerTheNextEnter) {
  const SysCommandCase& c = GetParam();
  auto form = MakeForm();
  // Written directly, so that each row starts from a known state without a real maximise before
  // it.
  form->FMaximized = c.maximizedBefore;
  const std::size_t before = form->Calls.size();

  // Windows uses the low four bits of a system command for itself, so they are masked off before
  // comparing. 0xF032 and 0xF03F both become 0xF030, the maximise command, while 0xF040 stays a
  // different one.
  form->Perform(WM_SYSCOMMAND, c.command, 0);

  EXPECT_EQ(form->FMaximized, c.maximizedAfter);
  // The command is just noted: no light set-up and no frame may come from it.
  EXPECT_TRUE(CallsSince(*form, before).empty());
  form->Perform(WM_KEYDOWN, VK_RETURN, 0);
  // Enter turns round whatever state was noted. After a maximise command from the system menu it
  // restores, and it does not maximise a second time.
  EXPECT_EQ(form->FMaximized, !c.maximizedAfter);
}

INSTANTIATE_TEST_SUITE_P(Commands, SystemCommands,
                         ::testing::Values(SysCommandCase{"Maximize", SC_MAXIMIZE, false, true},
                                           SysCommandCase{"MaximizeByDoubleClick", 0xF032, false, true},
                                           SysCommandCase{"MaximizeLowBitsAllSet", 0xF03F, false, true},
                                           SysCommandCase{"MaximizeWhenMaximized", SC_MAXIMIZE, true, true},
                                           SysCommandCase{"Restore", SC_RESTORE, true, false},
                                           SysCommandCase{"RestoreLowBits", SC_RESTORE | 3, true, false},
                                           SysCommandCase{"RestoreWhenRestored", SC_RESTORE, false, false},
                                           SysCommandCase{"MinimizeKeepsMaximized", SC_MINIMIZE, true, true},
                                           SysCommandCase{"MinimizeKeepsRestored", SC_MINIMIZE | 2, false, false},
                                           SysCommandCase{"NextToMaximize", 0xF040, false, false}),
                         CaseName());

// --- About box -------------------------------------------------------------------

TEST_F(OstrelForm, F1ShowsTheAboutBoxWithTheLiveVersions) {
  auto form = MakeForm();

  // The key and the direct call below must lead to the same box, which the comparison of the two
  // texts confirms.
  form->Perform(WM_KEYDOWN, VK_F1, 0);
  form->ShowAboutBox();

  ASSERT_EQ(RecordedBoxes().size(), 2u);
  ASSERT_TRUE(form->HasRenderingContext());
  for (const TMessageBoxRequest& box : RecordedBoxes()) ExpectAboutBox(box, *form, GlText(GL_VERSION));
  EXPECT_EQ(RecordedBoxes()[0].Text, RecordedBoxes()[1].Text);
}

// --- Context failures ----------------------------------------------------------------

const std::string kNoPixelFormat = "Nie udało się ustalić formatu pikseli";
const std::string kNoContext = "Nie udało się pobrać uchwytu kontekstu grafiki";
const std::string kNotCurrent = "Inicjacja grafiki OpenGL nie powiodła się";

struct FaultCase {
  const char* name;
  unsigned faults;
  std::vector<std::string> messages;  // shown during construction, in order
};

class ContextFailure : public OstrelForm, public ::testing::WithParamInterface<FaultCase> {};

// Everything a user can do to a form, none of which may fail without a context.
void ExerciseEverything(TTestForm& form) {
  form.Perform(WM_PAINT, 0, 0);
  form.Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 50));
  form.Perform(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
  form.Perform(WM_SIZING, 0, 0);
  form.Perform(WM_KEYDOWN, VK_RETURN, 0);
  form.Perform(WM_KEYDOWN, VK_RETURN, KF_SHIFT);
  form.Perform(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  form.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  form.Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 20));
  form.Perform(WM_LBUTTONUP, 0, MAKELPARAM(30, 20));
  form.Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
  form.Perform(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(40, 5));
  form.Perform(WM_RBUTTONUP, 0, MAKELPARAM(40, 5));
  form.Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(10, 10));
  form.SetKolorTla(0x00FF00);
  form.SetNatezenieSwiatlaOtoczenia(0.9f);
  form.SetMgla(true);
  form.ShowAxes = true;
  form.SetNieruchomyPokoj(true);
  // Called directly, so the tick is covered without waiting for a running timer.
  form.RotationTimerTick(nullptr);
  form.Perform(WM_KEYDOWN, VK_F1, 0);
}

void ExpectConstructionReported(TTestForm& form, const std::vector<std::string>& messages) {
  std::vector<std::string> shown;
  for (const TMessageBoxRequest& box : RecordedBoxes()) {
    shown.push_back(box.Text);
    // Failures come as plain boxes without the information icon that the about box has.
    EXPECT_EQ(box.Type, MB_OK);
  }
  EXPECT_EQ(shown, messages);
  // The version text is empty without a context, so the caption ends after the fixed words and a
  // space.
  EXPECT_EQ(form.Caption(), "Ostrel, OpenGL ");
  EXPECT_FALSE(form.HasRenderingContext());
  EXPECT_EQ(form.FCameraR, 10.0f);  // construction went on
}

void ExpectHarmlessWithoutAContext(TTestForm& form) {
  // Removes the messages from construction, so that the single box counted below is the one F1
  // brought.
  ClearRecordedBoxes();
  ExerciseEverything(form);
  EXPECT_EQ(std::count(form.Calls.begin(), form.Calls.end(), "DrawScene"), 0);
  // Counted since construction began, so it covers the failed start as well as the steps just
  // taken.
  EXPECT_EQ(form.SceneLightSetups, 0);
  // Fog is kept in the context alone, so switching it on has nowhere to be stored and reads back
  // as off.
  EXPECT_FALSE(form.GetMgla());
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  ExpectAboutBox(RecordedBoxes()[0], form, "");  // the versions part empty, the box shown
}

TEST_P(ContextFailure, IsReportedAndLeavesAFormThatDrawsNothingAnywhere) {
  const FaultCase& c = GetParam();
  // Built before the faults are switched on, so it has a working context, and the failing form
  // would hit that one with a misdirected call.
  auto healthy = MakeForm();
  healthy->SetKolorTla(0x0000FF);
  {
    // The faults last for this block. The failing form is declared after them and so is destroyed
    // while they still apply.
    TWglFaults faults(c.faults);
    auto form = MakeForm();
    ExpectConstructionReported(*form, c.messages);
    ExpectHarmlessWithoutAContext(*form);

    // The healthy form's context, current all along, is untouched.
    ASSERT_TRUE(healthy->HasRenderingContext());
    // The steps above asked the failing form for a green background, fog and an ambient light of
    // 0.9. Red, no fog and 0.3 show that none of this leaked into the other context.
    EXPECT_TRUE(Near(ReadPixel(kFormWidth / 2, kFormHeight / 2), kRed));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    ExpectAmbient(0.3f);
  }
  // The failing form has been destroyed by now; its clean-up must not have taken this form's
  // context with it.
  healthy->Perform(WM_PAINT, 0, 0);
  ASSERT_TRUE(healthy->HasRenderingContext());
  EXPECT_TRUE(Near(ReadPixel(kFormWidth / 2, kFormHeight / 2), kRed));
}

// Without a pixel format no context can be created either, as with WGL.
INSTANTIATE_TEST_SUITE_P(
    Faults, ContextFailure,
    ::testing::Values(FaultCase{"ChoosePixelFormat", wgl_faults::ChoosePixelFormat, {kNoPixelFormat, kNoContext}},
                      FaultCase{"SetPixelFormat", wgl_faults::SetPixelFormat, {kNoPixelFormat, kNoContext}},
                      FaultCase{"CreateContext", wgl_faults::CreateContext, {kNoContext}},
                      FaultCase{"MakeCurrent", wgl_faults::MakeCurrent, {kNotCurrent}}),
    CaseName());

// --- Free rotation start ----------------------------------------------------------------

struct FreeRotationCase {
  const char* name;
  bool allowed;
  float speedPhi, speedTheta, damping;
  float expectedDamping;
};

class FreeRotationStart : public OstrelForm, public ::testing::WithParamInterface<FreeRotationCase> {};

TEST_P(FreeRotationStart, StoresTheSpeedsAndEnablesTheTimerWhateverTheyAre) {
  const FreeRotationCase& c = GetParam();
  auto form = MakeForm();
  // The setting does not stop a direct start: the row with false still expects the timer to run,
  // even with both speeds at zero.
  form->SetSwobodneObroty(c.allowed);
  const int frames = form->Frames;

  form->StartFreeRotation(c.speedPhi, c.speedTheta, c.damping);

  EXPECT_TRUE(form->FRotationTimer->Enabled());
  EXPECT_EQ(form->FRotationTimer->Interval(), 10u);
  EXPECT_EQ(form->FSpeedPhi, c.speedPhi);
  EXPECT_EQ(form->FSpeedTheta, c.speedTheta);
  // A negative or NaN damping leaves the 0.3 from construction, while 0 is a real value and is
  // stored. NaN fails every ordered comparison, so turning away values below zero would not be
  // enough; the value has to prove that it is zero or more.
  EXPECT_EQ(form->SwobodneObrotyWygaszanie(), c.expectedDamping);
  EXPECT_EQ(form->Frames, frames);  // the ticks draw, not the start
}

INSTANTIATE_TEST_SUITE_P(Starts, FreeRotationStart,
                         ::testing::Values(FreeRotationCase{"NotAllowedAndStill", false, 0, 0, 0.5f, 0.5f},
                                           FreeRotationCase{"NegativeDampingKeepsTheCurrent", true, 3, -2, -1, 0.3f},
                                           FreeRotationCase{"DampingZeroIsStored", true, 10, 1, 0, 0},
                                           FreeRotationCase{"NaNDampingKeepsTheCurrent", true, 1, 0,
                                                            std::numeric_limits<float>::quiet_NaN(), 0.3f}),
                         CaseName());

}  // namespace
