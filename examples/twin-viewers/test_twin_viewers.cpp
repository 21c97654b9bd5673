// The twin viewers' own tests, with Ostrel's testing kit: each viewer made
// as the program makes it, driven with real input and the test clock, its
// frames compared with the baselines in baselines/ (run with
// OSTREL_UPDATE_BASELINES=1 to write them anew after a change of the scene).
#include <gtest/gtest.h>

#include "OstrelTesting.h"
#include "OstrelTestingGTest.h"
#include "TwinViewers.h"

namespace {

// Small windows: small baselines, quick frames.
constexpr int kWidth = 280;
constexpr int kHeight = 240;

TEST(TwinViewers, TheSurfaceTurnsOnItsOwnAndADragTurnsIt) {
  TViewerHost host;
  TTestViewer surface = host.Create<TSurfaceViewer>(kWidth, kHeight);
  OSTREL_ASSERT_OK(surface.Check());
  EXPECT_EQ(SurfaceView, surface.Form());
  OSTREL_EXPECT_OK(surface.MatchesBaseline("surface-start"));
  // Its spin, 4 degrees a tick of 10 ms: a quarter of a second is 25 ticks.
  OSTREL_ASSERT_OK(surface.Advance(250));
  OSTREL_EXPECT_OK(surface.MatchesBaseline("surface-spun"));
  // A click stops the spin; a drag to the right turns the torus about its
  // axis, a drag down tips it towards the viewer.
  OSTREL_ASSERT_OK(surface.Click(140, 120));
  const TFrameResult before = surface.Capture();
  OSTREL_ASSERT_OK(before);
  OSTREL_ASSERT_OK(surface.Drag(60, 60, 160, 140, 10));
  const TFrameResult after = surface.Capture();
  OSTREL_ASSERT_OK(after);
  EXPECT_NE(before.Image.Pixels, after.Image.Pixels);
  EXPECT_TRUE(MatchesBaseline(after.Image, "surface-dragged"));
}

TEST(TwinViewers, AShowsAndHidesTheWireframesAxes) {
  TViewerHost host;
  TTestViewer wire = host.Create<TWireViewer>(kWidth, kHeight);
  OSTREL_ASSERT_OK(wire.Check());
  OSTREL_EXPECT_OK(wire.MatchesBaseline("wire-axes"));
  OSTREL_ASSERT_OK(wire.Key('A'));
  EXPECT_FALSE(wire.Form()->ShowAxes);
  OSTREL_EXPECT_OK(wire.MatchesBaseline("wire-no-axes"));
  OSTREL_ASSERT_OK(wire.Key('A'));
  OSTREL_EXPECT_OK(wire.MatchesBaseline("wire-axes"));
}

TEST(TwinViewers, EscapeInTheSecondWindowReleasesItAndTheFirstGoesOn) {
  TViewerHost host;
  TTestViewer surface = host.Create<TSurfaceViewer>(kWidth, kHeight);
  TTestViewer wire = host.Create<TWireViewer>(kWidth, kHeight);
  OSTREL_ASSERT_OK(wire.Check());
  ASSERT_EQ(WireView, wire.Form());
  OSTREL_ASSERT_OK(wire.Key(VK_ESCAPE));
  EXPECT_FALSE(wire.Alive());
  EXPECT_EQ(WireView, nullptr);
  // The wireframe takes no more input; the surface still turns.
  const TTestResult gone = wire.Key('A');
  EXPECT_FALSE(gone.Passed);
  EXPECT_NE(gone.Message.find("destroyed during Key"), std::string::npos) << gone.Message;
  OSTREL_ASSERT_OK(surface.Advance(250));
  OSTREL_EXPECT_OK(surface.MatchesBaseline("surface-spun"));
  // + still refines the mesh of the one window left.
  OSTREL_ASSERT_OK(surface.Key(VK_OEM_PLUS));
  OSTREL_EXPECT_OK(surface.MatchesBaseline("surface-spun-finer"));
  OSTREL_ASSERT_OK(surface.Key(VK_OEM_MINUS));
}

}  // namespace
