// The mouse camera and the free rotation of TOstrel on a real form: drags,
// wheel, button releases and timer ticks driven by hand, with the captions,
// the camera fields and the frames drawn that each one leaves behind.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "OpenFields.h"
#include "Ostrel.h"
#include "SysUtils.h"
#include "form/OstrelCaptions.h"

namespace {

constexpr int kClientWidth = 320;
constexpr int kClientHeight = 240;

// A form with a one-quad scene on which every turn of the camera shows, its
// status texts on, its camera fields in reach and its frames counted.
class TCameraForm : public TOpenFields<TOstrel> {
 public:
  TCameraForm(TComponent* AOwner) : TOpenFields<TOstrel>(AOwner, Resource()) {}

  void Create() override {
    TOstrel::Create();
    ShowInfo = true;
    Frames = 0;
  }

  // Unlit, so the picture shows where the quad lies and nothing else.
  void DrawScene() override {
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glVertex3f(0.5f, -1, 0);
    glVertex3f(2.5f, -1, 0);
    glVertex3f(2.5f, 1, 0);
    glVertex3f(0.5f, 1, 0);
    glEnd();
  }

  void RenderFrame() override {
    ++Frames;
    TOstrel::RenderFrame();
  }

  bool Spinning() const { return FRotationTimer->Enabled(); }
  void SetTimerInterval(unsigned ms) { FRotationTimer->SetInterval(ms); }
  void Tick() { RotationTimerTick(nullptr); }

  int Frames = 0;

 private:
  static TFormResource Resource() {
    TFormResource resource;
    resource.Width = kClientWidth;
    resource.Height = kClientHeight;
    resource.Caption = "camera";
    return resource;
  }
};

std::unique_ptr<TCameraForm> NewCameraForm() { return std::unique_ptr<TCameraForm>(NewForm<TCameraForm>(nullptr)); }

// Pointer messages as the platform delivers them.
TMessage LeftDown(int x, int y) { return {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)}; }
TMessage LeftUp() { return {WM_LBUTTONUP, 0, 0}; }
TMessage RightDown(int x, int y) { return {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y)}; }
TMessage RightUp() { return {WM_RBUTTONUP, 0, 0}; }
TMessage Move(int x, int y, WPARAM keys) { return {WM_MOUSEMOVE, keys, MAKELPARAM(x, y)}; }
TMessage Wheel(int delta, WPARAM keys = 0) { return {WM_MOUSEWHEEL, MAKEWPARAM(int(keys), delta), MAKELPARAM(50, 50)}; }
TMessage Message(UINT msg, WPARAM wParam, int x, int y) { return {msg, wParam, MAKELPARAM(x, y)}; }

void Send(TCameraForm& form, const std::vector<TMessage>& messages) {
  for (const TMessage& m : messages) form.Perform(m.Msg, m.WParam, m.LParam);
}

// A caption as FloatToStr writes it with the user's decimal separator.
std::string Localized(std::string text) {
  for (char& c : text)
    if (c == '.') c = DecimalSeparator();
  return text;
}

// The form's picture: its whole client area, read back after the frame.
std::vector<std::uint8_t> Picture(TCameraForm& form) {
  std::vector<std::uint8_t> pixels(std::size_t(kClientWidth * kClientHeight * 3));
  if (form.HasRenderingContext())
    glReadPixels(0, 0, kClientWidth, kClientHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

std::vector<std::uint8_t> PictureAt(TCameraForm& form, float phi, float theta) {
  form.FCameraPhi = phi;
  form.FCameraTheta = theta;
  form.Perform(WM_PAINT, 0, 0);
  return Picture(form);
}

// ---- Drags and button releases ---------------------------------------------

struct TGesture {
  const char* name;
  float startPhi;
  bool freeRotation;
  std::vector<TMessage> messages;
  const char* caption;  // the last caption written; null: none is written
  int frames;
  float phi, theta, x, y;      // committed afterwards
  float speedPhi, speedTheta;  // afterwards
  bool spinning;
};

class Gestures : public ::testing::TestWithParam<TGesture> {};

TEST_P(Gestures, LeaveCameraCaptionAndCommittedValues) {
  const TGesture& g = GetParam();
  auto form = NewCameraForm();
  form->FCameraPhi = g.startPhi;
  form->SetSwobodneObroty(g.freeRotation);
  const std::string before = form->Caption();

  Send(*form, g.messages);

  EXPECT_EQ(form->Caption(), g.caption ? Localized(g.caption) : before);
  EXPECT_EQ(form->Frames, g.frames);
  EXPECT_EQ(form->FCameraPhi, g.phi);
  EXPECT_EQ(form->FCameraTheta, g.theta);
  EXPECT_EQ(form->FCameraX, g.x);
  EXPECT_EQ(form->FCameraY, g.y);
  EXPECT_EQ(form->FCameraR, 10.0f);
  EXPECT_EQ(form->FSpeedPhi, g.speedPhi);
  EXPECT_EQ(form->FSpeedTheta, g.speedTheta);
  EXPECT_EQ(form->Spinning(), g.spinning);
  // Each release hands its drag over to the committed values.
  EXPECT_EQ(form->FDragPhi, 0.0f);
  EXPECT_EQ(form->FDragTheta, 0.0f);
  EXPECT_EQ(form->FDragX, 0.0f);
  EXPECT_EQ(form->FDragY, 0.0f);
}

const std::vector<TMessage> kMiddleAndDoubleClicks = {
    Message(WM_LBUTTONDBLCLK, MK_LBUTTON, 300, 300), Message(WM_RBUTTONDBLCLK, MK_RBUTTON, 300, 300),
    Message(WM_MBUTTONDOWN, MK_MBUTTON, 300, 300),   Message(WM_MBUTTONUP, 0, 300, 300),
    Message(WM_MBUTTONDBLCLK, MK_MBUTTON, 300, 300),
};

std::vector<TMessage> Concat(std::vector<TMessage> a, const std::vector<TMessage>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One gesture a row, its fields aligned.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Camera, Gestures,
    ::testing::Values(
        TGesture{"LeftDragOf50PxToTheLeft",
                 0, true, {LeftDown(200, 200), Move(150, 200, MK_LBUTTON), LeftUp()},
                 "Kamera: R=10, Phi=350, Theta=0, X=0, Y=0", 1, 350, 0, 0, 0, -50, 0, true},
        TGesture{"LeftDragUpTurnsThetaUnwrappedInCaption",
                 0, true, {LeftDown(200, 200), Move(200, 190, MK_LBUTTON), LeftUp()},
                 "Kamera: R=10, Phi=0, Theta=-2, X=0, Y=0", 1, 0, 358, 0, 0, 0, -10, true},
        TGesture{"AngleFromThePressSpeedFromThePreviousMove",
                 0, true, {LeftDown(200, 200), Move(210, 200, MK_LBUTTON), Move(230, 190, MK_LBUTTON), LeftUp()},
                 "Kamera: R=10, Phi=6, Theta=-2, X=0, Y=0", 2, 6, 358, 0, 0, 20, -10, true},
        TGesture{"RightDragPansByOneUnitPer75Px",
                 0, true, {RightDown(200, 200), Move(275, 125, MK_RBUTTON), RightUp()},
                 "Kamera: R=10, Phi=0, Theta=0, X=1, Y=1", 1, 0, 0, 1, 1, 0, 0, false},
        TGesture{"RightDragKeepsTheLeftDragsSpeed",
                 0, true, {LeftDown(200, 200), Move(204, 200, MK_LBUTTON), Move(275, 200, MK_RBUTTON), LeftUp(),
                           RightUp()},
                 "Kamera: R=10, Phi=1, Theta=0, X=1, Y=0", 2, 0.8f, 0, 1, 0, 4, 0, true},
        TGesture{"TwelveHundredDegreesWrapTwiceShownOnceCommitted",
                 1200, true, {LeftDown(200, 200), Move(210, 200, MK_LBUTTON), LeftUp()},
                 "Kamera: R=10, Phi=482, Theta=0, X=0, Y=0", 1, 842, 0, 0, 0, 10, 0, true},
        TGesture{"FreeRotationOffReleaseLeavesTheSceneStill",
                 0, false, {LeftDown(200, 200), Move(260, 200, MK_LBUTTON), LeftUp()},
                 "Kamera: R=10, Phi=12, Theta=0, X=0, Y=0", 1, 12, 0, 0, 0, 60, 0, false},
        TGesture{"ClickStartsNoSpinButWrapsTheAngle",
                 -10, true, {LeftDown(200, 200), LeftUp()}, nullptr, 0, 350, 0, 0, 0, 0, 0, false},
        TGesture{"DoubleClicksAndTheMiddleButtonRecordNoStartPoint",
                 0, true, Concat(Concat({LeftDown(100, 100)}, kMiddleAndDoubleClicks),
                                 {Move(110, 100, MK_LBUTTON), LeftUp()}),
                 "Kamera: R=10, Phi=2, Theta=0, X=0, Y=0", 1, 2, 0, 0, 0, 10, 0, true}),
    [](const ::testing::TestParamInfo<TGesture>& param) { return std::string(param.param.name); });
// clang-format on

// A move counts as a drag only when its button flags are exactly one button.
TEST(CameraMove, AnyFurtherFlagTurnsAndPansNothingAndDrawsNothing) {
  for (WPARAM keys : {MK_LBUTTON | MK_SHIFT, MK_LBUTTON | MK_CONTROL, MK_LBUTTON | MK_RBUTTON, MK_LBUTTON | MK_MBUTTON,
                      MK_RBUTTON | MK_SHIFT, MK_MBUTTON, WPARAM(0)}) {
    SCOPED_TRACE(testing::Message() << "keys " << keys);
    auto form = NewCameraForm();
    const std::string before = form->Caption();
    Send(*form, {LeftDown(200, 200), Move(150, 150, keys), LeftUp()});
    Send(*form, {RightDown(200, 200), Move(150, 150, keys), RightUp()});
    EXPECT_EQ(form->Frames, 0);
    EXPECT_EQ(form->Caption(), before);
    EXPECT_EQ(form->FCameraPhi, 0.0f);
    EXPECT_EQ(form->FCameraTheta, 0.0f);
    EXPECT_EQ(form->FCameraX, 0.0f);
    EXPECT_EQ(form->FCameraY, 0.0f);
    EXPECT_FALSE(form->Spinning());
  }
}

// Positions are the two 16-bit words of lParam read as signed values: a
// pointer captured left of or above the client area counts negative, one
// beyond the primary screen's width or height (a client area spanning two
// displays) counts as it is. The press reads its start point the same way.
struct TPointerCase {
  const char* name;
  UINT press;          // WM_LBUTTONDOWN or WM_RBUTTONDOWN
  int pressX, pressY;  // packed into 16-bit words as the platform does
  int moveX, moveY;
  float dragPhi, dragTheta;  // left drags
  float dragX, dragY;        // right drags
  float speedPhi, speedTheta;
};

class PointerPositions : public ::testing::TestWithParam<TPointerCase> {};

TEST_P(PointerPositions, ReadTheWordsAsSignedValues) {
  const TPointerCase& c = GetParam();
  auto form = NewCameraForm();
  const WPARAM keys = c.press == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON;
  Send(*form, {Message(c.press, keys, c.pressX, c.pressY), Move(c.moveX, c.moveY, keys)});
  EXPECT_EQ(form->FMouseStartX, c.pressX);
  EXPECT_EQ(form->FMouseStartY, c.pressY);
  EXPECT_EQ(form->FDragPhi, c.dragPhi);
  EXPECT_EQ(form->FDragTheta, c.dragTheta);
  EXPECT_EQ(form->FDragX, c.dragX);
  EXPECT_EQ(form->FDragY, c.dragY);
  EXPECT_EQ(form->FSpeedPhi, c.speedPhi);
  EXPECT_EQ(form->FSpeedTheta, c.speedTheta);
}

// Far beyond any primary screen, within the 16-bit words.
constexpr int kFar = 30000;

INSTANTIATE_TEST_SUITE_P(
    Camera, PointerPositions,
    ::testing::Values(
        TPointerCase{"OnePixelLeftOfTheClientArea", WM_LBUTTONDOWN, 0, 0, -1, 0, -0.2f, 0, 0, 0, -1, 0},
        TPointerCase{"TwoPixelsLeft", WM_LBUTTONDOWN, 0, 0, -2, 0, -0.4f, 0, 0, 0, -2, 0},
        TPointerCase{"OnePixelAbove", WM_LBUTTONDOWN, 0, 0, 0, -1, 0, -0.2f, 0, 0, 0, -1},
        TPointerCase{"TheLargestWord", WM_LBUTTONDOWN, 0, 0, 32767, 0, float(32767 / 5.0), 0, 0, 0, 32767, 0},
        TPointerCase{"TheSmallestWord", WM_LBUTTONDOWN, 0, 0, 0, -32768, 0, float(-32768 / 5.0), 0, 0, 0, -32768},
        // A client area wider than the screen: 200 px to the right turn by
        // 40 degrees wherever the drag lies.
        TPointerCase{"ADragFarBeyondTheScreensWidth", WM_LBUTTONDOWN, kFar, 10, kFar + 200, 10, 40, 0, 0, 0, 200, 0},
        TPointerCase{"ADragFarBeyondTheScreensHeight", WM_LBUTTONDOWN, 10, kFar, 10, kFar - 50, 0, -10, 0, 0, 0, -50},
        TPointerCase{"ALeftPressCapturedLeftAndAbove", WM_LBUTTONDOWN, -20, -5, 30, -5, 10, 0, 0, 0, 50, 0},
        // A press while the pointer is captured left of the window: 75 px
        // to the right pan by one unit.
        TPointerCase{"ARightPressCapturedLeftOfTheWindow", WM_RBUTTONDOWN, -10, 50, 65, 50, 0, 0, 1, 0, 0, 0},
        TPointerCase{"ARightPressCapturedAbove", WM_RBUTTONDOWN, 40, -30, 40, -105, 0, 0, 0, 1, 0, 0}),
    [](const ::testing::TestParamInfo<TPointerCase>& param) { return std::string(param.param.name); });

// The primary screen's size plays no part: its edge and what lies beyond it
// are true positions.
TEST(CameraMove, PositionsAtAndBeyondTheScreensEdgeCountAsTheyAre) {
  const int w = forms::Screen->Width(), h = forms::Screen->Height();
  ASSERT_GT(w, 0);
  ASSERT_LT(w + 1, 32768);
  ASSERT_LT(h + 1, 32768);
  struct TCase {
    int x, y;
  };
  for (const TCase& c : {TCase{w, h}, TCase{w + 1, 0}, TCase{0, h + 1}, TCase{w + 1, h + 1}}) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << ", y " << c.y);
    auto form = NewCameraForm();
    Send(*form, {LeftDown(0, 0), Move(c.x, c.y, MK_LBUTTON)});
    EXPECT_EQ(form->FSpeedPhi, float(c.x));
    EXPECT_EQ(form->FSpeedTheta, float(c.y));
    EXPECT_EQ(form->FDragPhi, float(c.x / 5.0));
    EXPECT_EQ(form->FDragTheta, float(c.y / 5.0));
  }
}

// ---- Wheel -------------------------------------------------------------------

// Each message is one step of x1.1 or x0.9 rounded to a float, whatever its
// size and whatever buttons are held.
TEST(CameraWheel, StepsAwayAndTowardsRoundEachStepToAFloat) {
  struct TCase {
    int delta;
    WPARAM keys;
    const char* r[3];
  };
  for (const TCase& c : {TCase{WHEEL_DELTA, 0, {"11", "12.1000003814697", "13.3100004196167"}},
                         TCase{-WHEEL_DELTA, 0, {"9", "8.10000038146973", "7.29000043869019"}},
                         TCase{1, MK_LBUTTON | MK_SHIFT, {"11", "12.1000003814697", "13.3100004196167"}},
                         TCase{-32768, MK_RBUTTON, {"9", "8.10000038146973", "7.29000043869019"}}}) {
    SCOPED_TRACE(testing::Message() << "delta " << c.delta << ", keys " << c.keys);
    auto form = NewCameraForm();
    for (int step = 0; step < 3; ++step) {
      Send(*form, {Wheel(c.delta, c.keys)});
      EXPECT_EQ(form->Caption(), Localized(std::string("Kamera: R=") + c.r[step] + ", Phi=0, Theta=0, X=0, Y=0"));
      EXPECT_EQ(form->Frames, step + 1);
    }
  }
}

TEST(CameraWheel, ZeroDeltaChangesNothingAndDrawsNothing) {
  auto form = NewCameraForm();
  const std::string before = form->Caption();
  Send(*form, {Wheel(0), Wheel(0, MK_LBUTTON)});
  EXPECT_EQ(form->FCameraR, 10.0f);
  EXPECT_EQ(form->Frames, 0);
  EXPECT_EQ(form->Caption(), before);
}

// Stepping away from 10 reaches the largest float on the 907th step; from
// then on the distance keeps its last finite value.
TEST(CameraWheel, StepsAwayStopAtTheLastFiniteDistance) {
  auto form = NewCameraForm();
  int lastGrowingStep = 0;
  for (int step = 1; step <= 1000; ++step) {
    const float before = form->FCameraR;
    Send(*form, {Wheel(WHEEL_DELTA)});
    ASSERT_TRUE(std::isfinite(form->FCameraR)) << "step " << step;
    if (form->FCameraR > before) {
      ASSERT_EQ(lastGrowingStep, step - 1) << "the distance grew again after it had stopped";
      lastGrowingStep = step;
    }
  }
  EXPECT_EQ(lastGrowingStep, 906);
  EXPECT_GT(form->FCameraR, FLT_MAX / 1.1f);
  EXPECT_EQ(form->Frames, 1000);  // a step that keeps the distance still draws
  const float far = form->FCameraR;
  Send(*form, {Wheel(-WHEEL_DELTA)});
  EXPECT_LT(form->FCameraR, far);  // the way back is open
}

// Stepping towards never reaches 0: the distance stops while a step back can
// still grow it.
TEST(CameraWheel, StepsTowardsNeverReachZero) {
  auto form = NewCameraForm();
  for (int step = 1; step <= 2000; ++step) {
    Send(*form, {Wheel(-WHEEL_DELTA)});
    ASSERT_TRUE(std::isnormal(form->FCameraR)) << "step " << step;
  }
  const float near = form->FCameraR;
  EXPECT_LT(near, FLT_MIN / 0.9f);
  Send(*form, {Wheel(WHEEL_DELTA)});
  EXPECT_GT(form->FCameraR, near);
}

// ---- Free rotation ---------------------------------------------------------

// The spin of a release after a last step of +4 px, or the same speeds given
// to StartFreeRotation, under a damping of 0.3.
TEST(FreeRotation, DampedSpinStopsExactlyOnTick134) {
  struct TCase {
    const char* name;
    void (*start)(TCameraForm&);
  };
  for (const TCase& c : {TCase{"drag",
                               [](TCameraForm& f) {
                                 Send(f, {LeftDown(200, 200), Move(204, 200, MK_LBUTTON), LeftUp()});
                               }},
                         TCase{"StartFreeRotation", [](TCameraForm& f) { f.StartFreeRotation(4, 0, 0.3f); }}}) {
    SCOPED_TRACE(c.name);
    auto form = NewCameraForm();
    c.start(*form);
    ASSERT_TRUE(form->Spinning());
    ASSERT_EQ(form->FSpeedPhi, 4.0f);
    const float startPhi = form->FCameraPhi;
    const int startFrames = form->Frames;

    form->Tick();
    EXPECT_EQ(form->Caption(), Localized("Szybkosc obrotow: Phi=3.97000002861023, Theta=0"));
    EXPECT_NEAR(form->FCameraPhi - startPhi, 0.4, 1e-6);
    for (int tick = 2; tick <= 133; ++tick) form->Tick();
    EXPECT_TRUE(form->Spinning());
    EXPECT_EQ(form->Caption(), Localized("Szybkosc obrotow: Phi=0.0100032985210419, Theta=0"));

    form->Tick();
    EXPECT_EQ(form->FSpeedPhi, 0.0f);
    EXPECT_EQ(form->FSpeedTheta, 0.0f);
    EXPECT_FALSE(form->Spinning());
    EXPECT_EQ(form->Caption(), Localized("Szybkosc obrotow: Phi=0, Theta=0"));
    EXPECT_NEAR(form->FCameraPhi - startPhi, 26.867, 1e-4);
    EXPECT_EQ(form->FCameraTheta, 0.0f);
    EXPECT_EQ(form->Frames - startFrames, 134);
  }
}

// The step of the damping is rounded to a float before it is subtracted:
// 0.4 x 0.1 as a float is a little above 0.04, which leaves a speed of 0.05
// just above 0.01, so the spin runs one tick more than an exact step allows.
TEST(FreeRotation, DampingStepIsRoundedToAFloat) {
  struct TCase {
    float speedPhi, speedTheta;
    const char* caption;
  };
  for (const TCase& c : {TCase{0.05f, 0, "Szybkosc obrotow: Phi=0.0100000016391277, Theta=0"},
                         TCase{0, -0.05f, "Szybkosc obrotow: Phi=0, Theta=-0.0100000016391277"}}) {
    SCOPED_TRACE(c.caption);
    auto form = NewCameraForm();
    form->StartFreeRotation(c.speedPhi, c.speedTheta, 0.4f);
    form->Tick();
    EXPECT_EQ(form->Caption(), Localized(c.caption));
    EXPECT_TRUE(form->Spinning());
    form->Tick();
    EXPECT_FALSE(form->Spinning());
  }
}

// Without a positive damping the spin keeps its speed, writes no caption and
// leaves its angle unwrapped; its step follows the timer's interval.
TEST(FreeRotation, WithoutDampingTheSpinNeverEnds) {
  for (float damping : {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(testing::Message() << "damping " << damping);
    auto form = NewCameraForm();
    form->StartFreeRotation(4, -2, 0);
    form->SetSwobodneObrotyWygaszanie(damping);
    const std::string before = form->Caption();
    for (int tick = 0; tick < 1000; ++tick) form->Tick();
    EXPECT_TRUE(form->Spinning());
    EXPECT_EQ(form->FSpeedPhi, 4.0f);
    EXPECT_EQ(form->FSpeedTheta, -2.0f);
    EXPECT_EQ(form->Caption(), before);
    EXPECT_EQ(form->Frames, 1000);
    EXPECT_NEAR(form->FCameraPhi, 400, 1e-2);
    EXPECT_NEAR(form->FCameraTheta, -200, 1e-2);

    form->SetTimerInterval(20);
    const float phi = form->FCameraPhi;
    form->Tick();
    EXPECT_NEAR(form->FCameraPhi - phi, 0.8, 1e-4);
  }
}

TEST(FreeRotation, StartedWithZeroSpeeds) {
  auto damped = NewCameraForm();
  damped->StartFreeRotation(0, 0, 0.3f);
  ASSERT_TRUE(damped->Spinning());
  damped->Tick();
  EXPECT_FALSE(damped->Spinning());
  EXPECT_EQ(damped->Frames, 1);
  EXPECT_EQ(damped->Caption(), Localized("Szybkosc obrotow: Phi=0, Theta=0"));

  auto undamped = NewCameraForm();
  undamped->StartFreeRotation(0, 0, 0);
  for (int tick = 0; tick < 5; ++tick) undamped->Tick();
  EXPECT_TRUE(undamped->Spinning());
  EXPECT_EQ(undamped->Frames, 5);
  EXPECT_EQ(undamped->FCameraPhi, 0.0f);
  EXPECT_EQ(undamped->FCameraTheta, 0.0f);
}

// What pointer input does to a spin that is running.
TEST(FreeRotation, PointerInputDuringASpin) {
  struct TCase {
    const char* name;
    bool mouseHandling;
    std::vector<TMessage> messages;
    bool spinning;
    float r;
  };
  for (const TCase& c : {
           TCase{"left click", true, {LeftDown(10, 10), LeftUp()}, false, 10},
           TCase{"right click", true, {RightDown(10, 10), RightUp()}, false, 10},
           TCase{"wheel", true, {Wheel(WHEEL_DELTA)}, true, 11},
           TCase{"double-clicks, middle button, plain move", true, Concat(kMiddleAndDoubleClicks, {Move(10, 10, 0)}),
                 true, 10},
           TCase{"mouse handling off",
                 false,
                 {LeftDown(10, 10), Move(60, 60, MK_LBUTTON), Wheel(WHEEL_DELTA), LeftUp(), RightDown(10, 10)},
                 true,
                 10},
       }) {
    SCOPED_TRACE(c.name);
    auto form = NewCameraForm();
    form->StartFreeRotation(4, 0, 0);
    form->SetObslugaMyszy(c.mouseHandling);
    const float phi = form->FCameraPhi;
    Send(*form, c.messages);
    EXPECT_EQ(form->Spinning(), c.spinning);
    EXPECT_EQ(form->FSpeedPhi, c.spinning ? 4.0f : 0.0f);
    EXPECT_EQ(form->FCameraR, c.r);
    EXPECT_EQ(form->FCameraPhi, phi);
    if (!c.mouseHandling) {
      EXPECT_EQ(form->Frames, 0);
      EXPECT_EQ(form->FDragPhi, 0.0f);
    }
  }
}

// A spin that runs for days carries its angles far from zero; they must keep
// turning by their steps, and the picture must be that of the angles less
// whole turns.
TEST(FreeRotation, FarAnglesKeepTurning) {
  for (float start : {1e7f, 16777216.0f, 3e7f, -1e7f}) {
    SCOPED_TRACE(testing::Message() << "start " << start);
    auto form = NewCameraForm();
    form->StartFreeRotation(10, -10, 0);  // one degree per tick, each its own way
    // Less whole turns, plus one turn: another value for the same picture.
    auto sameTurn = [](double angle) { return float(std::fmod(angle, 360.0) + 360.0); };
    const auto expected = PictureAt(*form, sameTurn(double(start) + 1), sameTurn(-double(start) - 1));
    const auto still = PictureAt(*form, sameTurn(start), sameTurn(-start));
    ASSERT_NE(expected, still) << "the scene does not show a turn of one degree";

    form->FCameraPhi = start;
    form->FCameraTheta = -start;
    form->Tick();
    EXPECT_LT(std::fabs(form->FCameraPhi), 360.0f);
    EXPECT_LT(std::fabs(form->FCameraTheta), 360.0f);
    EXPECT_NEAR(std::remainder(double(form->FCameraPhi) - start, 360.0), 1.0, 1e-4);
    EXPECT_NEAR(std::remainder(double(form->FCameraTheta) + start, 360.0), -1.0, 1e-4);
    EXPECT_EQ(Picture(*form), expected);

    form->Tick();
    EXPECT_NEAR(std::remainder(double(form->FCameraPhi) - start, 360.0), 2.0, 1e-4);
    EXPECT_NEAR(std::remainder(double(form->FCameraTheta) + start, 360.0), -2.0, 1e-4);
  }
}

// A release reduces a far committed angle the same way.
TEST(FreeRotation, ReleaseReducesAFarAngle) {
  auto form = NewCameraForm();
  form->FCameraPhi = 1e7f;
  Send(*form, {LeftDown(200, 200), Move(205, 200, MK_LBUTTON), LeftUp()});
  EXPECT_LT(std::fabs(form->FCameraPhi), 360.0f);
  EXPECT_NEAR(std::remainder(double(form->FCameraPhi) - 1e7, 360.0), 1.0, 1e-4);
}

// ---- Pure helpers ------------------------------------------------------------

TEST(Sign, OfSpecialAndOrdinaryValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double x;
    int sign;
  } cases[] = {{0.0, 0},    {-0.0, 0}, {std::nan(""), 0}, {0.5, 1},
               {-0.5, -1},  {inf, 1},  {-inf, -1},        {std::numeric_limits<double>::denorm_min(), 1},
               {-1e300, -1}};
  for (const auto& c : cases) EXPECT_EQ(Sign(c.x), c.sign) << "x " << c.x;
}

// Phi is wrapped in two passes, theta not at all; both are rounded half up.
TEST(CameraCaption, WrapsPhiTwiceAndRoundsHalfUp) {
  const struct {
    float phi, theta;
    const char* shown;  // "Phi=..., Theta=..."
  } cases[] = {
      {-10, 0, "Phi=350, Theta=0"},
      {1202, 0, "Phi=482, Theta=0"},
      {720, 0, "Phi=0, Theta=0"},
      {1080, 0, "Phi=360, Theta=0"},
      {-720, 0, "Phi=0, Theta=0"},
      {-721, 0, "Phi=-1, Theta=0"},
      {2.5f, 2.5f, "Phi=3, Theta=3"},
      {-2.5f, -2.5f, "Phi=358, Theta=-2"},
      {359.5f, 0, "Phi=360, Theta=0"},
      {359.99997f, 0, "Phi=360, Theta=0"},
      {360, 1202, "Phi=0, Theta=1202"},
      {-1e-8f, -0.5f, "Phi=0, Theta=0"},
      {0.49999997f, 0.49999997f, "Phi=0, Theta=0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CameraCaption(10, c.phi, c.theta, 0, 0), std::string("Kamera: R=10, ") + c.shown + ", X=0, Y=0")
        << "phi " << c.phi << ", theta " << c.theta;
  EXPECT_EQ(CameraCaption(12.1f, 0, 0, -0.25f, 1.0f / 75), Localized("Kamera: R=12.1000003814697, Phi=0, Theta=0, "
                                                                     "X=-0.25, Y=0.0133333336561918"));
}

}  // namespace
