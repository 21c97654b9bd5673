// The panel viewer's tests, with Ostrel's testing kit: input reaches the
// panel through real events; a press on the panel is the panel's, a drag
// begun on the scene stays the camera's, a text field takes the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "OstrelTesting.h"
#include "OstrelTestingGTest.h"
#include "PanelViewer.h"

namespace {

constexpr int kWidth = 480, kHeight = 360;

struct TPanelTest : ::testing::Test {
  void SetUp() override {
    OSTREL_ASSERT_OK(Host.Check());
    Viewer = Host.Create<TPanelViewer>(kWidth, kHeight);
    OSTREL_ASSERT_OK(Viewer.Check());
    Form = Viewer.As<TPanelViewer>();
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(Form->Controls.count("Mgła")) << "the panel is drawn";
  }
  TPanelViewer::TRect Control(const std::string& label) { return Form->Controls.at(label); }
  TViewerHost Host;
  TTestViewer Viewer;
  TPanelViewer* Form = nullptr;
};

TEST_F(TPanelTest, ClickingACheckBoxChangesTheFrame) {
  const TFrameResult before = Viewer.Capture();
  OSTREL_ASSERT_OK(before);
  const auto fog = Control("Mgła");
  OSTREL_ASSERT_OK(Viewer.Click(fog.Left() + 6, fog.CenterY()));
  EXPECT_TRUE(Form->GetMgla());
  const TFrameResult after = Viewer.Capture();
  OSTREL_ASSERT_OK(after);
  EXPECT_NE(before.Image.Pixels, after.Image.Pixels);
  OSTREL_ASSERT_OK(Viewer.Click(fog.Left() + 6, fog.CenterY()));
  EXPECT_FALSE(Form->GetMgla());
}

TEST_F(TPanelTest, PanelInputLeavesTheCameraAlone) {
  Form->ShowInfo = true;
  const std::string view = Form->View().ToText();
  const auto slider = Control("Światło otoczenia");
  struct TCase {
    const char* Name;
    std::function<TTestResult()> Input;
  };
  const TCase cases[] = {
      {"a left drag along the slider",
       [&] { return Viewer.Drag(slider.CenterX(), slider.CenterY(), slider.CenterX() + 40, slider.CenterY(), 8); }},
      {"a right drag on the panel",
       [&] {
         return Viewer.Drag(slider.CenterX(), slider.CenterY(), slider.CenterX() + 30, slider.CenterY() + 30, 5,
                            TMouseButton::Right);
       }},
      {"the wheel over the panel", [&] { return Viewer.Wheel(slider.CenterX(), slider.CenterY(), 3); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OSTREL_ASSERT_OK(c.Input());
    EXPECT_EQ(Form->View().ToText(), view);
    EXPECT_EQ(Form->Caption().rfind("Kamera", 0), std::string::npos) << Form->Caption();
  }
  EXPECT_NE(Form->NatezenieSwiatlaOtoczenia(), 0.3f) << "the slider moved";
}

// The wheel goes to what is under it, wherever the last move was: through
// the kit (which moves the pointer to the wheel first, as a display does)
// and as a wheel message alone, whose own position decides.
TEST_F(TPanelTest, TheWheelGoesWhereTheWheelIs) {
  const auto slider = Control("Światło otoczenia");
  const int panelX = slider.CenterX(), panelY = slider.CenterY();
  const int sceneX = kWidth - 40, sceneY = kHeight - 40;
  const auto wheelMessage = [&](int x, int y) {
    Form->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(x, y));
    return TTestResult::Pass();
  };
  struct TCase {
    const char* Name;
    int MoveX, MoveY;  // the last move
    std::function<TTestResult()> Wheel;
    bool Zooms;
  };
  const TCase cases[] = {
      {"the kit's wheel over the scene after a move over the panel", panelX, panelY,
       [&] { return Viewer.Wheel(sceneX, sceneY, 1); }, true},
      {"the kit's wheel over the panel after a move over the scene", sceneX, sceneY,
       [&] { return Viewer.Wheel(panelX, panelY, 1); }, false},
      {"a wheel message over the scene after a move over the panel", panelX, panelY,
       [&] { return wheelMessage(sceneX, sceneY); }, true},
      {"a wheel message over the panel after a move over the scene", sceneX, sceneY,
       [&] { return wheelMessage(panelX, panelY); }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OSTREL_ASSERT_OK(Viewer.MoveTo(c.MoveX, c.MoveY));
    const float r = Form->View().R;
    OSTREL_ASSERT_OK(c.Wheel());
    if (c.Zooms)
      EXPECT_NE(Form->View().R, r) << "the scene zooms";
    else
      EXPECT_EQ(Form->View().R, r) << "the panel takes it";
  }
}

TEST_F(TPanelTest, APressOnThePanelDoesNotStopASpin) {
  // A spin from a drag on the scene.
  OSTREL_ASSERT_OK(Viewer.Drag(300, 300, 360, 300, 6));
  OSTREL_ASSERT_OK(Viewer.Advance(100));
  const float phi = Form->View().Phi;
  const auto fog = Control("Mgła");
  OSTREL_ASSERT_OK(Viewer.Click(fog.Left() + 6, fog.CenterY()));
  OSTREL_ASSERT_OK(Viewer.Advance(100));
  EXPECT_NE(Form->View().Phi, phi) << "still spinning";
  // A click on the scene stops it.
  OSTREL_ASSERT_OK(Viewer.Click(300, 300));
  const float stopped = Form->View().Phi;
  OSTREL_ASSERT_OK(Viewer.Advance(100));
  EXPECT_EQ(Form->View().Phi, stopped);
}

TEST_F(TPanelTest, ADragBegunOnTheSceneKeepsTurningOverThePanel) {
  // The same drag with and without the panel in its way turns alike.
  const auto fog = Control("Mgła");
  const int y = fog.CenterY();
  Form->SetSwobodneObroty(false);
  const TOstrelView start = Form->View();
  OSTREL_ASSERT_OK(Viewer.Drag(kWidth - 20, y, fog.CenterX(), y, 10));
  // The release wraps the angle into a turn.
  const double turned = (fog.CenterX() - (kWidth - 20)) / 5.0;
  EXPECT_FLOAT_EQ(Form->View().Phi, static_cast<float>(std::fmod(start.Phi + turned + 360, 360)));
  EXPECT_FALSE(Form->GetMgla()) << "the release over the check box is the camera's";
}

TEST_F(TPanelTest, ATextFieldTakesTheKeysAndTheTypedText) {
  const auto field = Control("Podpis");
  // No field is being edited: typed text does not come at all.
  const TTestResult notEditing = Viewer.TypeText("x");
  OSTREL_ASSERT_OK(notEditing);
  EXPECT_NE(notEditing.Message.find("text input is off"), std::string::npos) << notEditing.Message;
  OSTREL_ASSERT_OK(Viewer.Click(field.Left() + 20, field.CenterY()));
  ASSERT_TRUE(Form->PanelsHaveKeyboard());
  // Select what is there and type over it; M is a letter of the text, not
  // the viewer's fog key; Escape ends the editing, not the viewer.
  OSTREL_ASSERT_OK(Viewer.Key('A', {TShiftStateItem::ssCtrl}));
  OSTREL_ASSERT_OK(Viewer.Key(VK_DELETE));
  OSTREL_ASSERT_OK(Viewer.Key('M'));
  OSTREL_ASSERT_OK(Viewer.TypeText("Łódź m"));
  EXPECT_EQ(Form->Label, "Łódź m");
  EXPECT_FALSE(Form->GetMgla());
  OSTREL_ASSERT_OK(Viewer.Key(VK_OEM_2, {TShiftStateItem::ssShift}));
  EXPECT_FALSE(Form->KeyHelpShown());
  // A click on the scene gives the keys back to the viewer.
  OSTREL_ASSERT_OK(Viewer.Click(400, 300));
  EXPECT_FALSE(Form->PanelsHaveKeyboard());
  // Text input is off again: keys are keys, and nothing is typed.
  OSTREL_ASSERT_OK(Viewer.TypeText("x"));
  EXPECT_EQ(Form->Label, "Łódź m");
  OSTREL_ASSERT_OK(Viewer.Key('M'));
  EXPECT_TRUE(Form->GetMgla());
  OSTREL_ASSERT_OK(Viewer.Key(VK_OEM_2, {TShiftStateItem::ssShift}));
  EXPECT_TRUE(Form->KeyHelpShown());
}

TEST_F(TPanelTest, IdleWithThePanelDrawsNothing) {
  OSTREL_ASSERT_OK(Viewer.MoveTo(400, 300));
  const int frames = Form->Frames;
  OSTREL_ASSERT_OK(Viewer.Advance(2000));
  EXPECT_EQ(Form->Frames, frames);
  // Hovering the panel draws; moving on the scene far from it does not.
  const auto fog = Control("Mgła");
  OSTREL_ASSERT_OK(Viewer.MoveTo(fog.CenterX(), fog.CenterY()));
  EXPECT_GT(Form->Frames, frames);
  OSTREL_ASSERT_OK(Viewer.MoveTo(400, 300));
  const int left = Form->Frames;
  OSTREL_ASSERT_OK(Viewer.MoveTo(420, 310));
  EXPECT_EQ(Form->Frames, left);
}

TEST_F(TPanelTest, ThePanelChangesOnlyItsOwnPixels) {
  // The pointer away from the panel, so that nothing on it is hovered.
  OSTREL_ASSERT_OK(Viewer.MoveTo(kWidth - 10, kHeight - 10));
  Form->ShowPanel = false;
  const TFrameResult without = Viewer.Capture();
  Form->ShowPanel = true;
  const TFrameResult with = Viewer.Capture();
  OSTREL_ASSERT_OK(without);
  OSTREL_ASSERT_OK(with);
  int differing = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (std::equal(with.Image.Pixel(x, y), with.Image.Pixel(x, y) + 3, without.Image.Pixel(x, y))) continue;
      ++differing;
      if (!Form->PanelAt(x, y)) ++outside;
    }
  EXPECT_GT(differing, 1000) << "the panel is drawn";
  EXPECT_EQ(outside, 0) << "pixels changed outside the panel";
  // The next frame without it is the one from before, pixel for pixel.
  Form->ShowPanel = false;
  const TFrameResult again = Viewer.Capture();
  OSTREL_ASSERT_OK(again);
  EXPECT_EQ(again.Image.Pixels, without.Image.Pixels);
}

}  // namespace

namespace {

// A picture holds the panel only when the viewer asks for it; then a
// picture of the window's size drawn in tiles holds it as the window does,
// and one twice as large holds it twice as large, where it is.
TEST_F(TPanelTest, PicturesHoldThePanelOnlyWhenAskedForIt) {
  const TFrameResult window = Viewer.Capture();  // the window as shown
  OSTREL_ASSERT_OK(window);
  const TOstrelImage scene = Form->CaptureFrame();
  EXPECT_NE(scene.Pixels, window.Image.Pixels) << "without PicturesShowInterface no panel";
  const TOstrelImage tiledScene = Form->CaptureFrame(kWidth, kHeight);
  EXPECT_EQ(tiledScene.Pixels, scene.Pixels);
  Form->PicturesShowInterface = true;
  EXPECT_EQ(Form->CaptureFrame().Pixels, window.Image.Pixels);
  const TOstrelImage tiled = Form->CaptureFrame(kWidth, kHeight);
  ASSERT_EQ(tiled.Width, kWidth);
  int differing = 0;
  for (std::size_t i = 0; i < tiled.Pixels.size(); i += 3)
    differing += !std::equal(&tiled.Pixels[i], &tiled.Pixels[i] + 3, &window.Image.Pixels[i]);
  EXPECT_LE(differing, kWidth * kHeight / 1000) << "the tiled picture holds the panel as the window does";
  // Twice the size: the panel's box twice as large and as far from the
  // corner.
  const auto box = [](const TOstrelImage& a, const TOstrelImage& b) {
    std::array<int, 4> r{a.Width, a.Height, 0, 0};
    for (int y = 0; y < a.Height; ++y)
      for (int x = 0; x < a.Width; ++x)
        if (!std::equal(a.Pixel(x, y), a.Pixel(x, y) + 3, b.Pixel(x, y)))
          r = {std::min(r[0], x), std::min(r[1], y), std::max(r[2], x + 1), std::max(r[3], y + 1)};
    return r;
  };
  const std::array<int, 4> small = box(window.Image, scene);
  const TOstrelImage big = Form->CaptureFrame(2 * kWidth, 2 * kHeight, 2);
  Form->PicturesShowInterface = false;
  const std::array<int, 4> large = box(big, Form->CaptureFrame(2 * kWidth, 2 * kHeight, 2));
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(large[i], 2 * small[i], 4) << i;
}

}  // namespace
