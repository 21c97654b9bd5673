// A viewer's camera path through the testing kit: keys that add, play, stop,
// clear and copy it; playback on the kit's clock (the spin stops, the keys
// are met, the steps are even, any press ends it); paths pasted and dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Clipbrd.h"
#include "OstrelCameraPath.h"
#include "OstrelTesting.h"
#include "OstrelTestingGTest.h"
#include "ViewSupport.h"

namespace {

// Drives a viewer with an empty scene through the testing kit, as a user would, with keys, clicks,
// the clipboard and dropped files. The fixture creates the viewer in its host; each test then
// gives it a path, by Ctrl+K or SetCameraPath, and starts playback. Time passes only as far as
// Advance moves the kit's clock, so the view at a given tick can be compared exactly with the
// path's curve. Results are read back from the form's view, path, playing state and caption.
class TPathViewer : public TOstrel {
 public:
  explicit TPathViewer(TComponent* Owner) : TOstrel(Owner, TFormResource(0, 0, 160, 120, "Ścieżka")) {}
  void DrawScene() override {}
};

TOstrelView At(float R, float Phi, float Theta) {
  TOstrelView view;
  view.R = R;
  view.Phi = Phi;
  view.Theta = Theta;
  return view;
}

class CameraPathPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    viewer = host.Create<TPathViewer>(160, 120);
    OSTREL_ASSERT_OK(viewer.Check());
    form = viewer.As<TPathViewer>();
  }
  // Declared before viewer so that it is destroyed after it: members go in reverse order.
  TViewerHost host;
  TTestViewer viewer;
  // A plain pointer to the form behind viewer, null until SetUp has checked that the viewer was
  // created.
  TPathViewer* form = nullptr;
};

TEST_F(CameraPathPlayback, KeysBuildAPathThatPlaysAtOneSpeedThroughItsViews) {
  form->StartFreeRotation(5, 0, 0);
  const TOstrelView keys[] = {At(10, 0, 0), At(12, 90, 20), At(10, 180, 0)};
  for (const TOstrelView& key : keys) {
    // Ctrl+K adds the view shown at that moment, so each key is applied first and the path grows
    // in that order.
    ASSERT_TRUE(form->ApplyView(key));
    OSTREL_ASSERT_OK(viewer.Key('K', {TShiftStateItem::ssCtrl}));
  }
  EXPECT_EQ(form->CameraPath().Views, std::vector<TOstrelView>(std::begin(keys), std::end(keys)));
  TCameraPath path = form->CameraPath();
  path.Seconds = 2;
  form->SetCameraPath(path);

  // The spin is started again so that Ctrl+P has something to stop; otherwise the view would drift
  // from the first key.
  form->StartFreeRotation(5, 0, 0);
  OSTREL_ASSERT_OK(viewer.Key('P', {TShiftStateItem::ssCtrl}));
  EXPECT_TRUE(form->PlayingCameraPath());
  EXPECT_EQ(form->View(), keys[0]);
  // The view at time 0 is kept before the clock moves, so 200 ticks of 10 ms give 201 frames.
  std::vector<TOstrelView> frames{form->View()};
  for (int ms = 10; ms <= 2000; ms += 10) {
    OSTREL_ASSERT_OK(viewer.Advance(10));
    frames.push_back(form->View());
  }
  EXPECT_FALSE(form->PlayingCameraPath());
  EXPECT_EQ(form->View(), keys[2]);
  // Without the spin: after the end nothing moves.
  OSTREL_ASSERT_OK(viewer.Advance(500));
  EXPECT_EQ(form->View(), keys[2]);
  // Each tick shows the curve (walked at one speed) at the time played.
  ASSERT_EQ(frames.size(), 201u);
  // A second curve, built from the same views, serves as the reference. Tick i is i * 10 ms of
  // 2000, so tick 50 must show the curve at 0.25.
  const TCameraPathCurve curve(path, false);
  for (int i = 0; i <= 200; ++i) EXPECT_EQ(frames[static_cast<std::size_t>(i)], curve.At(i / 200.0)) << "tick " << i;
}

TEST_F(CameraPathPlayback, AnyPressEndsPlaybackAndCtrlPStopsIt) {
  TCameraPath path;
  // Ten seconds leave the path a tenth played when the press comes, so playback cannot have ended
  // by itself.
  path.Seconds = 10;
  path.Views = {At(10, 0, 0), At(10, 180, 0)};
  const struct {
    const char* What;
    std::function<TTestResult(TTestViewer&)> Press;
  } presses[] = {{"Ctrl+P", [](TTestViewer& v) { return v.Key('P', {TShiftStateItem::ssCtrl}); }},
                 {"a letter", [](TTestViewer& v) { return v.Key('Q'); }},
                 {"Home", [](TTestViewer& v) { return v.Key(VK_HOME); }},
                 {"a click", [](TTestViewer& v) { return v.Click(80, 60); }},
                 {"a right press", [](TTestViewer& v) { return v.ButtonDown(80, 60, TMouseButton::Right); }}};
  for (const auto& p : presses) {
    SCOPED_TRACE(p.What);
    form->SetCameraPath(path);
    ASSERT_TRUE(form->PlayCameraPath(true));
    OSTREL_ASSERT_OK(viewer.Advance(1000));
    OSTREL_ASSERT_OK(p.Press(viewer));
    EXPECT_FALSE(form->PlayingCameraPath());
    // Taken after the press, so whatever the press itself does to the view does not matter; only
    // movement in the following second would fail.
    const TOstrelView stopped = form->View();
    OSTREL_ASSERT_OK(viewer.Advance(1000));
    EXPECT_EQ(form->View(), stopped);
    // The right press has no release of its own, and the button must not stay held.
    OSTREL_ASSERT_OK(viewer.ButtonUp(80, 60, TMouseButton::Right));
  }
}

// A viewer's own key that starts the playback: its press does not end
// what it started, and the next press does.
TEST_F(CameraPathPlayback, AViewersOwnKeyPlaysThePath) {
  TCameraPath path;
  path.Views = {At(10, 0, 0), At(10, 90, 0)};
  form->SetCameraPath(path);
  // Lets the form see the key before a focused control does, so that OnKeyDown below gets it.
  form->KeyPreview = true;
  form->OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
    if (Key == 'T') form->PlayCameraPath(true);
  };
  OSTREL_ASSERT_OK(viewer.Key('T'));
  EXPECT_TRUE(form->PlayingCameraPath());
  OSTREL_ASSERT_OK(viewer.Advance(500));
  EXPECT_TRUE(form->PlayingCameraPath());
  OSTREL_ASSERT_OK(viewer.Key('T'));  // plays it again from the start
  EXPECT_TRUE(form->PlayingCameraPath());
  // Half a second of playing had moved the view on, so being back at the first key shows a restart
  // rather than a continued run.
  EXPECT_EQ(form->View(), path.Views.front());
  // The handler ignores Q, so this press starts nothing and only ends the playback.
  OSTREL_ASSERT_OK(viewer.Key('Q'));
  EXPECT_FALSE(form->PlayingCameraPath());
}

TEST_F(CameraPathPlayback, ALoopGoesOnAndAStillPathDoesNotPlay) {
  TCameraPath path;
  path.Seconds = 1;
  path.Views = {At(10, 0, 0), At(10, 120, 0), At(10, 240, 0)};
  form->SetCameraPath(path);
  OSTREL_ASSERT_OK(viewer.Key('P', {TShiftStateItem::ssCtrl, TShiftStateItem::ssShift}));
  OSTREL_ASSERT_OK(viewer.Advance(3000));
  EXPECT_TRUE(form->PlayingCameraPath());
  // Phi may have grown by whole turns or lie just under one, so the remainder is compared: both
  // 1080 and 0 pass.
  EXPECT_NEAR(std::remainder(form->View().Phi, 360.0), 0, 1e-3);  // three whole loops
  form->StopCameraPath();

  // Two equal views give a curve that does not move, so both the call and the key must refuse to
  // play; the key also explains it in the caption.
  path.Views = {At(10, 0, 0), At(10, 0, 0)};
  form->SetCameraPath(path);
  EXPECT_FALSE(form->PlayCameraPath());
  OSTREL_ASSERT_OK(viewer.Key('P', {TShiftStateItem::ssCtrl}));
  EXPECT_FALSE(form->PlayingCameraPath());
  EXPECT_NE(form->Caption().find("dwóch różnych widoków"), std::string::npos) << form->Caption();
  OSTREL_ASSERT_OK(viewer.Key('K', {TShiftStateItem::ssCtrl, TShiftStateItem::ssShift}));
  EXPECT_TRUE(form->CameraPath().Views.empty());
}

TEST_F(CameraPathPlayback, ThePathGoesThroughTheClipboardAndDrops) {
  TCameraPath path;
  path.Seconds = 4.5;
  path.Views = {At(10, 0, 0), At(11, 45, 10)};
  form->SetCameraPath(path);
  OSTREL_ASSERT_OK(viewer.Key('C', {TShiftStateItem::ssCtrl, TShiftStateItem::ssShift}));
  EXPECT_EQ(Clipboard()->AsText(), path.ToText());

  // Emptied first, so that the path found after Ctrl+V can only have come from the clipboard.
  form->SetCameraPath({});
  OSTREL_ASSERT_OK(viewer.Key('V', {TShiftStateItem::ssCtrl}));
  EXPECT_EQ(form->CameraPath(), path);
  const TOstrelView before = form->View();

  // A refused path keeps the path and the view, and says why.
  Clipboard()->SetAsText("ostrel-path/1 seconds=-2\n");
  OSTREL_ASSERT_OK(viewer.Key('V', {TShiftStateItem::ssCtrl}));
  EXPECT_EQ(form->CameraPath(), path);
  EXPECT_EQ(form->View(), before);
  // Looks for a fragment only, so the rest of the message may be reworded without breaking the
  // test.
  EXPECT_NE(form->Caption().find("sekund"), std::string::npos) << form->Caption();

  TTempFolder folder;
  TCameraPath dropped = path;
  // The extra view makes the dropped path differ from the one already held; without it the last
  // check would pass even if the drop did nothing.
  dropped.Views.push_back(At(9, 90, 0));
  WriteText(folder.Path + "/tour.txt", dropped.ToText());
  Drop(SDL_GetWindowID(form->Handle()->Window), folder.Path + "/tour.txt");
  EXPECT_EQ(form->CameraPath(), dropped);
}

}  // namespace
