// The demo's picking: the names of its surface and arches, the caption a
// Shift + click shows and takes back, the memory a long run of picks
// keeps, and Shift+Home framing its bounds.
#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>

#include "OstrelTesting.h"
#include "OstrelTestingGTest.h"
#include "Unit1.h"

namespace {

TPickHit Hit(std::vector<GLuint> names, bool hasPoint = false, double x = 0, double y = 0, double z = 0) {
  TPickHit hit;
  hit.Hit = true;
  hit.Names = std::move(names);
  hit.HasPoint = hasPoint;
  hit.X = x, hit.Y = y, hit.Z = z;
  return hit;
}

TEST(DemoPickCaption, NamesWhatWasHitAndWhereInPolish) {
  struct Case {
    TPickHit Hit;
    const char* Caption;
  };
  const Case cases[] = {
      {TPickHit{}, "Nic nie wskazano"},
      {Hit({kSurfaceName}, true, 0.52, -0.1, 1.3), "Wskazano: powierzchnia (x=0.52, y=-0.1, z=1.3)"},
      {Hit({kArch1Name}, true, -0.5, 0.574, 0.0049), "Wskazano: łuk 1 (x=-0.5, y=0.57, z=0)"},
      {Hit({kArch2Name}, true, -0.004, 2.5, -3), "Wskazano: łuk 2 (x=0, y=2.5, z=-3)"},
      {Hit({kArch2Name}), "Wskazano: łuk 2"},
      {Hit({}), "Wskazano: coś"},
      {Hit({99}, true, 1, 1, 1), "Wskazano: coś (x=1, y=1, z=1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(PickCaption(c.Hit), c.Caption);
}

class DemoPick : public ::testing::Test {
 protected:
  void SetUp() override {
    viewer = host.Create<TForm1>(870, 500);
    ASSERT_TRUE(viewer.Check()) << viewer.Check().Message;
    // Seen from a little below the arches, the spin stopped.
    viewer.Form()->ApplyView({6, 20, -12, 0, 0});
  }
  // The client pixel where the frame draws a scene point.
  std::array<int, 2> PixelOf(double x, double y, double z) {
    viewer.Form()->CaptureFrame();
    GLdouble modelView[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double wx = 0, wy = 0, wz = 0;
    gluProject(x, y, z, modelView, projection, viewport, &wx, &wy, &wz);
    return {static_cast<int>(wx), viewport[3] - 1 - static_cast<int>(wy)};
  }
  // A left click with Shift held, through the real event queue.
  void ShiftClick(int x, int y) {
    SDL_SetModState(KMOD_LSHIFT);
    OSTREL_EXPECT_OK(viewer.Click(x, y));
    SDL_SetModState(KMOD_NONE);
  }
  TViewerHost host;
  TTestViewer viewer;
};

TEST_F(DemoPick, EachPartOfTheSceneHasItsName) {
  struct Case {
    const char* What;
    std::array<double, 3> Point;
    GLuint Name;
  };
  // Points of the surface's mesh and of each arch (at a quarter of its way).
  // A pixel beside an arch's line is hit by the pass around the pixel,
  // which gives no point; where there is one, PointAt gives the same.
  const Case cases[] = {
      {"surface", {0, -0.1455078125, 0.25}, kSurfaceName},
      {"arch 1", {-0.5, 0.57421875, 0}, kArch1Name},
      {"arch 2", {-0.5, 0.57421875, 0.375}, kArch2Name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const auto [x, y] = PixelOf(c.Point[0], c.Point[1], c.Point[2]);
    const TPickHit hit = viewer.Pick(x, y);
    ASSERT_TRUE(hit.Hit);
    EXPECT_EQ(hit.Names, std::vector<GLuint>{c.Name});
    double px = 0, py = 0, pz = 0;
    EXPECT_EQ(viewer.Form()->PointAt(x, y, px, py, pz), hit.HasPoint);
    if (c.Name == kSurfaceName) {
      ASSERT_TRUE(hit.HasPoint);
    }
    if (hit.HasPoint) {
      EXPECT_LT(std::hypot(hit.X - c.Point[0], hit.Y - c.Point[1], hit.Z - c.Point[2]), 0.05);
    }
  }
}

// The surface the pick draws is the frame's, without the evaluators: over
// a grid of pixels, where a pick finds the surface, the frame's depth
// buffer has the same depth there.
TEST_F(DemoPick, ThePicksSurfaceIsTheFramesSurface) {
  TForm1& form = *viewer.As<TForm1>();
  form.ApplyView({6, 20, 40, 0, 0});  // from above: the surface's whole top
  form.CaptureFrame();
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  std::vector<GLfloat> depths(static_cast<std::size_t>(viewport[2]) * static_cast<std::size_t>(viewport[3]));
  glReadPixels(0, 0, viewport[2], viewport[3], GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
  int compared = 0;
  for (int x = 5; x < viewport[2]; x += 20)
    for (int y = 5; y < viewport[3]; y += 20) {
      const TPickHit hit = viewer.Pick(x, y);
      if (!hit.HasPoint || hit.Names != std::vector<GLuint>{kSurfaceName}) continue;
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      ++compared;
      const std::size_t row = static_cast<std::size_t>(viewport[3] - 1 - y);
      EXPECT_NEAR(depths[row * static_cast<std::size_t>(viewport[2]) + static_cast<std::size_t>(x)], hit.Depth, 2e-4);
    }
  EXPECT_GT(compared, 100);
}

// The resident memory of the process, in bytes.
long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Each pick once cost 50 to 100 KB that never came back (the evaluators
// in selection mode). After a warm-up, 400 picks on the surface and on the
// arches keep the memory where it was, within a generous bound.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST_F(DemoPick, ALongRunOfPicksKeepsTheMemoryFlat) {
  // The sanitizer holds freed memory in its quarantine: the resident size
  // grows whatever the picks keep.
  if (kAddressSanitizer) GTEST_SKIP() << "the resident size says nothing under AddressSanitizer";
  const auto [x, y] = PixelOf(0, -0.1455078125, 0.25);
  const auto [ax, ay] = PixelOf(-0.5, 0.57421875, 0);
  for (int i = 0; i < 50; ++i) viewer.Pick(i % 2 ? x : ax, i % 2 ? y : ay);
  const long before = ResidentBytes();
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(viewer.Pick(i % 2 ? x : ax, i % 2 ? y : ay).Hit);
  const long grown = ResidentBytes() - before;
  RecordProperty("resident_growth_bytes", std::to_string(grown));
  EXPECT_LT(grown, 4L << 20) << "grew by " << grown << " bytes";
}

TEST_F(DemoPick, ShiftClickShowsWhatWasHitForAWhile) {
  TForm1& form = *viewer.As<TForm1>();
  const std::string caption = form.Caption();
  const TOstrelView view = form.View();
  const auto [x, y] = PixelOf(0, -0.1455078125, 0.25);
  const TPickHit expected = viewer.Pick(x, y);
  ShiftClick(x, y);
  EXPECT_EQ(form.Caption(), PickCaption(expected));
  EXPECT_EQ(form.Caption().rfind("Wskazano: powierzchnia (x=0, y=-0.1", 0), 0u) << form.Caption();
  EXPECT_EQ(form.View(), view);
  OSTREL_EXPECT_OK(viewer.Advance(3100));
  EXPECT_EQ(form.Caption(), caption);
  ShiftClick(3, 3);
  EXPECT_EQ(form.Caption(), "Nic nie wskazano");
  // A plain click picks nothing.
  OSTREL_EXPECT_OK(viewer.Advance(3100));
  OSTREL_EXPECT_OK(viewer.Click(x, y));
  EXPECT_EQ(form.Caption(), caption);
}

TEST_F(DemoPick, ShiftHomeFramesTheSceneAtTheSameAngles) {
  TForm1& form = *viewer.As<TForm1>();
  form.ApplyView({40, 20, -12, 3, 1});
  OSTREL_EXPECT_OK(viewer.Key(VK_HOME, TShiftState() << TShiftStateItem::ssShift));
  const TOstrelView framed = form.View();
  EXPECT_EQ(framed.Phi, 20);
  EXPECT_EQ(framed.Theta, -12);
  // The sphere of radius 1.95 spans 90 % of the window's height.
  EXPECT_NEAR(framed.R, 1.95 / std::sin(std::atan(0.9 * 0.1 * 500 / 870 / 0.3)), 0.5);
  // The bounds' centre in the middle of the picture.
  const auto [x, y] = PixelOf(0, -0.1, 0.25);
  EXPECT_NEAR(x, 435, 1);
  EXPECT_NEAR(y, 250, 1);
}

}  // namespace
