// Picking on a real context: named quads at known depths (the nearer wins,
// the name stack, the point on its plane), naming that starts with
// glLoadName, a grid of squares where the exact and the nearby pass meet,
// the background, the GL state a pick leaves, a selection buffer too small
// for the hits and one at its largest, a pick while a spin runs, Shift +
// click with its handlers and only for a viewer that asked, and a scene of
// display lists that selection mode cannot draw.
#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GearLists.h"
#include "OstrelTestForm.h"
#include "OstrelTesting.h"
#include "OstrelTestingGTest.h"
#include "TestClock.h"
#include "views/OstrelPickBuffer.h"

namespace {

std::uint64_t gNow = 0;
std::uint64_t Now() { return gNow; }

// The loop's timers on a clock of the test's own for the scope.
class TTestClock {
 public:
  TTestClock() {
    gNow = 1'000'000;
    backend::SetClock(Now);
  }
  ~TTestClock() { backend::SetClock(nullptr); }
  TTestClock(const TTestClock&) = delete;
  TTestClock& operator=(const TTestClock&) = delete;
  // Each step of 10 ms runs the loop, so every tick on the way fires.
  void Advance(std::uint64_t ms) {
    for (std::uint64_t t = 0; t < ms; t += 10) {
      gNow += 10;
      for (int round = 0; round < 3; ++round) Application->ProcessMessages();
    }
  }
};

// A quad in a plane: its corners, its names (outermost first), its colour.
struct TQuad {
  std::array<std::array<float, 3>, 4> Corners;
  std::vector<GLuint> Names;
  std::array<GLubyte, 3> Colour;
};

// Three quads: one facing the camera at z = 0 named {1, 10}, a nearer one at
// z = 1 named {2} over part of it, one tilted (x - 2y + 4z = -2... see
// TiltedPlane) named {3}, beside them.
const std::vector<TQuad>& Quads() {
  static const std::vector<TQuad> quads = {
      {{{{-1.5f, -1, 0}, {0.5f, -1, 0}, {0.5f, 1, 0}, {-1.5f, 1, 0}}}, {1, 10}, {255, 0, 0}},
      {{{{-0.5f, -0.5f, 1}, {0.2f, -0.5f, 1}, {0.2f, 0.5f, 1}, {-0.5f, 0.5f, 1}}}, {2}, {0, 255, 0}},
      {{{{0.8f, -1, 0}, {1.8f, -1, -0.5f}, {1.8f, 1, -0.5f}, {0.8f, 1, 0}}}, {3}, {0, 0, 255}},
  };
  return quads;
}

void DrawQuads() {
  glDisable(GL_LIGHTING);
  for (const TQuad& q : Quads()) {
    for (GLuint name : q.Names) glPushName(name);
    glColor3ubv(q.Colour.data());
    glBegin(GL_QUADS);
    for (const auto& c : q.Corners) glVertex3fv(c.data());
    glEnd();
    for (std::size_t i = 0; i < q.Names.size(); ++i) glPopName();
  }
  glEnable(GL_LIGHTING);
}

// The distance of a point from a quad's plane.
double PlaneDistance(const TQuad& q, double x, double y, double z) {
  const auto& a = q.Corners[0];
  const auto& b = q.Corners[1];
  const auto& c = q.Corners[3];
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  return std::fabs(n[0] * (x - a[0]) + n[1] * (y - a[1]) + n[2] * (z - a[2])) / length;
}

// Where the last frame drew a scene point: window coordinates and depth.
struct TProjected {
  double X = 0, Y = 0, Depth = 0;
};
TProjected Project(double x, double y, double z) {
  GLdouble modelView[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  TProjected p;
  gluProject(x, y, z, modelView, projection, viewport, &p.X, &p.Y, &p.Depth);
  return p;
}

class Picking : public ::testing::Test {
 protected:
  void SetUp() override {
    form = MakeForm();
    form->Scene = DrawQuads;
    form->ApplyView({8, 30, 20, 0.1f, -0.2f});
  }
  // The client pixel (column, row from the top) where the frame drew a
  // scene point.
  std::array<int, 2> PixelOf(double x, double y, double z) {
    form->CaptureFrame();
    const TProjected p = Project(x, y, z);
    return {static_cast<int>(std::floor(p.X)), kFormHeight - 1 - static_cast<int>(std::floor(p.Y))};
  }
  std::unique_ptr<TTestForm> form;
};

TEST_F(Picking, TheNearestQuadWinsWithItsNamesAndAPointOnItsPlane) {
  struct Case {
    const char* What;
    std::array<double, 3> Point;  // a scene point the pixel shows
    std::size_t Quad;             // the quad expected there
  };
  const Case cases[] = {
      {"the far quad alone", {-1.2, 0.7, 0}, 0},
      {"the near quad over the far one", {-0.1, 0.1, 1}, 1},
      {"the near quad's other corner", {0.1, -0.4, 1}, 1},
      {"the tilted quad", {1.3, 0.3, -0.25}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const auto [column, row] = PixelOf(c.Point[0], c.Point[1], c.Point[2]);
    const TPickHit hit = form->PickAt(column, row);
    const TQuad& quad = Quads()[c.Quad];
    ASSERT_TRUE(hit.Hit);
    EXPECT_EQ(hit.Names, quad.Names);
    ASSERT_TRUE(hit.HasPoint);
    EXPECT_LT(PlaneDistance(quad, hit.X, hit.Y, hit.Z), 1e-4);
    // The point is at the pixel's centre: within a pixel of the one aimed at.
    const TProjected back = Project(hit.X, hit.Y, hit.Z);
    EXPECT_NEAR(back.X, column + 0.5, 1e-3);
    EXPECT_NEAR(back.Y, kFormHeight - row - 0.5, 1e-3);
    EXPECT_NEAR(hit.Depth, back.Depth, 1e-6);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(form->PointAt(column, row, x, y, z));
    EXPECT_DOUBLE_EQ(x, hit.X);
    EXPECT_DOUBLE_EQ(y, hit.Y);
    EXPECT_DOUBLE_EQ(z, hit.Z);
  }
}

TEST_F(Picking, TheBackgroundAndPlacesOutsideTheClientAreaHitNothing) {
  const std::array<int, 2> places[] = {{0, 0}, {kFormWidth - 1, kFormHeight - 1}, {-1, 10}, {10, kFormHeight}};
  for (const auto& [column, row] : places) {
    SCOPED_TRACE(testing::Message() << column << ", " << row);
    const TPickHit hit = form->PickAt(column, row);
    EXPECT_FALSE(hit.Hit);
    EXPECT_FALSE(hit.HasPoint);
    EXPECT_TRUE(hit.Names.empty());
    double x = 7, y = 7, z = 7;
    EXPECT_FALSE(form->PointAt(column, row, x, y, z));
    EXPECT_EQ(x, 7);
  }
}

TEST_F(Picking, UnnamedGeometryIsHitWithAnEmptyNameStack) {
  form->Scene = [] {
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, 0), glVertex3f(1, -1, 0), glVertex3f(1, 1, 0), glVertex3f(-1, 1, 0);
    glEnd();
  };
  const auto [column, row] = PixelOf(0.3, 0.2, 0);
  const TPickHit hit = form->PickAt(column, row);
  EXPECT_TRUE(hit.Hit);
  EXPECT_TRUE(hit.Names.empty());
  EXPECT_TRUE(hit.HasPoint);
  EXPECT_NEAR(hit.Z, 0, 1e-4);
}

TEST_F(Picking, AThinLineBesideThePointerIsHit) {
  form->Scene = [] {
    glPushName(7);
    glBegin(GL_LINES);
    glVertex3f(-1, 0, 0), glVertex3f(1, 0, 0);
    glEnd();
    glPopName();
  };
  auto [column, row] = PixelOf(0.2, 0, 0);
  const TPickHit hit = form->PickAt(column, row + 2);
  ASSERT_TRUE(hit.Hit);
  EXPECT_EQ(hit.Names, std::vector<GLuint>{7});
  double x = 0, y = 0, z = 0;
  EXPECT_FALSE(form->PointAt(column, row + 2, x, y, z));  // nothing at the pixel itself
}

// The GL state a frame depends on, as glGet reads it.
std::vector<double> FrameState() {
  std::vector<double> state;
  const auto integers = [&](GLenum name, int count) {
    GLint v[16] = {};
    glGetIntegerv(name, v);
    state.insert(state.end(), v, v + count);
  };
  const auto doubles = [&](GLenum name, int count) {
    GLdouble v[16] = {};
    glGetDoublev(name, v);
    state.insert(state.end(), v, v + count);
  };
  for (GLenum capability : {GL_LIGHTING, GL_TEXTURE_2D, GL_FOG, GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE,
                            GL_COLOR_MATERIAL, GL_LIGHT0, GL_LIGHT1, GL_SCISSOR_TEST})
    state.push_back(glIsEnabled(capability));
  for (GLenum name : {GL_RENDER_MODE, GL_MATRIX_MODE, GL_BLEND_SRC, GL_BLEND_DST, GL_FOG_MODE, GL_DEPTH_FUNC,
                      GL_SHADE_MODEL, GL_NAME_STACK_DEPTH, GL_ATTRIB_STACK_DEPTH, GL_CLIENT_ATTRIB_STACK_DEPTH,
                      GL_MODELVIEW_STACK_DEPTH, GL_PROJECTION_STACK_DEPTH, GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT,
                      GL_SELECTION_BUFFER_SIZE, GL_READ_BUFFER, GL_DRAW_BUFFER, GL_TEXTURE_BINDING_2D})
    integers(name, 1);
  integers(GL_VIEWPORT, 4);
  doubles(GL_MODELVIEW_MATRIX, 16);
  doubles(GL_PROJECTION_MATRIX, 16);
  doubles(GL_TEXTURE_MATRIX, 16);
  doubles(GL_CURRENT_COLOR, 4);
  doubles(GL_FOG_END, 1);
  doubles(GL_COLOR_CLEAR_VALUE, 4);
  state.push_back(glGetError());
  return state;
}

TEST_F(Picking, LeavesTheStateAScenesFrameLeftAndTheNextFrameAlike) {
  struct Case {
    const char* What;
    std::function<void()> Leaves;  // run at the end of the scene, not undone
  };
  const Case cases[] = {
      {"nothing", [] {}},
      {"lighting off", [] { glDisable(GL_LIGHTING); }},
      {"a texture bound and on",
       [] {
         static GLuint texture = 0;
         if (!texture) glGenTextures(1, &texture);
         glBindTexture(GL_TEXTURE_2D, texture);
         glEnable(GL_TEXTURE_2D);
       }},
      {"fog", [] { glEnable(GL_FOG); }},
      {"another blending", [] { glBlendFunc(GL_ONE, GL_ONE); }},
      {"flat shading and a colour", [] { glShadeModel(GL_FLAT), glColor3f(0.2f, 0.4f, 0.6f); }},
      {"the texture matrix mode, turned", [] { glMatrixMode(GL_TEXTURE), glRotatef(10, 0, 0, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    form = MakeForm();
    form->ApplyView({8, 30, 20, 0.1f, -0.2f});
    form->Scene = [&c] {
      DrawQuads();
      c.Leaves();
    };
    form->CaptureFrame();
    const std::vector<std::uint8_t> before = form->CaptureFrame().Pixels;
    const std::vector<double> state = FrameState();
    const int frames = form->Frames;
    form->PickAt(kFormWidth / 2, kFormHeight / 2);
    form->PickAt(0, 0);  // the background, through both passes
    EXPECT_EQ(FrameState(), state);
    EXPECT_EQ(form->Frames, frames);  // no frame drawn, none presented
    if (std::string(c.What).find("matrix") != std::string::npos) glMatrixMode(GL_MODELVIEW);
    form->Scene = [&c] {
      DrawQuads();
      c.Leaves();
    };
    EXPECT_EQ(form->CaptureFrame().Pixels, before);
  }
}

TEST_F(Picking, HitsBeyondTheSelectionBufferGrowItAndGiveTheNearest) {
  // 3000 quads over the middle, each named and at its own depth; the
  // nearest is neither the first nor the last drawn.
  constexpr GLuint kQuads = 3000, kNearest = 1777;
  form->ApplyView({10, 0, 0, 0, 0});
  form->Scene = [] {
    glPushName(0);
    for (GLuint i = 0; i < kQuads; ++i) {
      const float z = i == kNearest ? 1.5f : static_cast<float>(i % 1000) / 1000.0f;
      glLoadName(i);
      glBegin(GL_QUADS);
      glVertex3f(-1, -1, z), glVertex3f(1, -1, z), glVertex3f(1, 1, z), glVertex3f(-1, 1, z);
      glEnd();
    }
    glPopName();
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const TPickHit hit = form->PickAt(kFormWidth / 2, kFormHeight / 2);
    ASSERT_TRUE(hit.Hit);
    EXPECT_EQ(hit.Names, std::vector<GLuint>{kNearest});
    EXPECT_NEAR(hit.Z, 1.5, 1e-4);
  }
}

TEST_F(Picking, WorksWhileASpinRunsWithoutStoppingIt) {
  TTestClock clock;
  form->StartFreeRotation(10, 3, 0);
  clock.Advance(250);
  const TOstrelView view = form->View();
  const auto [column, row] = PixelOf(-1.2, 0.7, 0);
  const std::vector<std::uint8_t> frame = form->CaptureFrame().Pixels;
  const TPickHit hit = form->PickAt(column, row);
  EXPECT_TRUE(form->FRotationTimer->Enabled());
  EXPECT_EQ(form->View(), view);
  ASSERT_TRUE(hit.HasPoint);
  // Of the picture now: the point is where this frame draws it.
  const TProjected back = Project(hit.X, hit.Y, hit.Z);
  EXPECT_NEAR(back.X, column + 0.5, 1e-3);
  EXPECT_NEAR(back.Y, kFormHeight - row - 0.5, 1e-3);
  EXPECT_EQ(form->CaptureFrame().Pixels, frame);
  clock.Advance(100);
  EXPECT_NE(form->View(), view);
}

TEST_F(Picking, ShiftClickCallsPickedThenOnPickAndChangesNoCameraValue) {
  struct TLogForm : TTestForm {
    using TTestForm::TTestForm;
    void Picked(const TPickHit& Hit) override { Log.push_back("Picked " + std::to_string(Hit.Names.size())); }
    std::vector<std::string> Log;
  };
  auto logged = MakeForm<TLogForm>();
  logged->Scene = DrawQuads;
  std::vector<TPickHit> picks;
  logged->OnPick = [&](TObject* Sender, const TPickHit& Hit) {
    EXPECT_EQ(Sender, logged.get());
    logged->Log.push_back("OnPick");
    picks.push_back(Hit);
  };
  // A spin carried the angle past a turn: a plain click would wrap it.
  logged->ApplyView({8, 400, 20, 0.1f, -0.2f});
  logged->StartFreeRotation(10, 0, 0);
  const TOstrelView view = logged->View();
  logged->CaptureFrame();
  const TProjected p = Project(-0.1, 0.1, 1);
  const int column = static_cast<int>(p.X), row = kFormHeight - 1 - static_cast<int>(p.Y);
  const LPARAM at = MAKELPARAM(column, row);
  logged->Perform(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at);
  EXPECT_FALSE(logged->FRotationTimer->Enabled());  // the press stops the spin
  logged->Perform(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, at);
  logged->Perform(WM_LBUTTONUP, MK_SHIFT, at);
  EXPECT_EQ(logged->Log, (std::vector<std::string>{"Picked 1", "OnPick"}));
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].Names, std::vector<GLuint>{2});
  const TPickHit direct = logged->PickAt(column, row);
  EXPECT_EQ(picks[0].X, direct.X);
  EXPECT_EQ(logged->View(), view);
  EXPECT_EQ(logged->FCameraPhi, 400);
}

TEST_F(Picking, OnlyAStillClickWithShiftThroughoutPicks) {
  struct Case {
    const char* What;
    WPARAM Down, Up;
    int MoveBy;  // a move between press and release, in pixels
  };
  const Case cases[] = {
      {
          "Shift held throughout",
          MK_LBUTTON | MK_SHIFT,
          MK_SHIFT,
          0,
      },
      {"a plain click", MK_LBUTTON, 0, 0},
      {"Shift only on the release", MK_LBUTTON, MK_SHIFT, 0},
      {"Shift let go before the release", MK_LBUTTON | MK_SHIFT, 0, 0},
      {"moved between", MK_LBUTTON | MK_SHIFT, MK_SHIFT, 3},
      {"Shift with the right button", MK_RBUTTON | MK_SHIFT, MK_SHIFT, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    int picks = 0;
    form->OnPick = [&](TObject*, const TPickHit&) { ++picks; };
    const bool right = c.Down & MK_RBUTTON;
    form->Perform(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, c.Down, MAKELPARAM(50, 50));
    if (c.MoveBy) form->Perform(WM_MOUSEMOVE, c.Down & ~MK_RBUTTON, MAKELPARAM(50 + c.MoveBy, 50));
    form->Perform(right ? WM_RBUTTONUP : WM_LBUTTONUP, c.Up, MAKELPARAM(50 + c.MoveBy, 50));
    EXPECT_EQ(picks, &c == &cases[0] ? 1 : 0);
  }
}

// The render mode the scene is drawn in now.
GLint RenderMode() {
  GLint mode = GL_RENDER;
  glGetIntegerv(GL_RENDER_MODE, &mode);
  return mode;
}

TEST_F(Picking, NamingThatStartsWithLoadNameGetsItsNames) {
  struct Case {
    const char* What;
    std::function<void()> Names;  // run before the quad at z = 0 is drawn
    std::vector<GLuint> Expected;
  };
  const Case cases[] = {
      {"glLoadName first", [] { glLoadName(5); }, {5}},
      {"glLoadName(0) first", [] { glLoadName(0); }, {0}},
      {"glLoadName, then glPushName", [] { glLoadName(4), glPushName(9); }, {4, 9}},
      {"glPushName alone", [] { glPushName(6); }, {6}},
      {"glPushName twice, then glLoadName", [] { glPushName(1), glPushName(2), glLoadName(3); }, {1, 3}},
      {"no name", [] {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<GLenum> errors;
    form->Scene = [&] {
      const bool selecting = RenderMode() == GL_SELECT;
      if (selecting) glGetError();
      c.Names();
      glBegin(GL_QUADS);
      glVertex3f(-1, -1, 0), glVertex3f(1, -1, 0), glVertex3f(1, 1, 0), glVertex3f(-1, 1, 0);
      glEnd();
      if (selecting) errors.push_back(glGetError());
    };
    const auto [column, row] = PixelOf(0.2, 0.1, 0);
    const TPickHit hit = form->PickAt(column, row);
    ASSERT_TRUE(hit.Hit);
    EXPECT_EQ(hit.Names, c.Expected);
    ASSERT_FALSE(errors.empty());
    for (GLenum error : errors) EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
  }
}

// A grid of named squares in the plane z = 0 with gaps between them, seen
// at an angle: over every place of a grid of places PickAt and PointAt
// agree, and every point either gives lies on the plane, inside the square
// hit.
TEST_F(Picking, OverAGridOfSquaresEveryPointIsOnTheSquareHitAndPointAtAgrees) {
  constexpr int kSquares = 6;
  constexpr float kPitch = 0.5f, kSide = 0.4f, kOrigin = -1.5f;
  form->ApplyView({6, 35, 50, 0, 0});
  form->Scene = [] {
    glDisable(GL_LIGHTING);
    glPushName(0);
    for (int i = 0; i < kSquares; ++i)
      for (int j = 0; j < kSquares; ++j) {
        glLoadName(static_cast<GLuint>(i * kSquares + j));
        const float x = kOrigin + static_cast<float>(i) * kPitch, y = kOrigin + static_cast<float>(j) * kPitch;
        glBegin(GL_QUADS);
        glVertex3f(x, y, 0), glVertex3f(x + kSide, y, 0), glVertex3f(x + kSide, y + kSide, 0),
            glVertex3f(x, y + kSide, 0);
        glEnd();
      }
    glPopName();
    glEnable(GL_LIGHTING);
  };
  int points = 0, pointless = 0;
  // 35 x 27 places, 4 pixels apart, over the whole client area.
  for (int column = 2; column < kFormWidth; column += 4)
    for (int row = 2; row < kFormHeight - 8; row += 4) {
      SCOPED_TRACE(testing::Message() << column << ", " << row);
      const TPickHit hit = form->PickAt(column, row);
      double x = 0, y = 0, z = 0;
      const bool point = form->PointAt(column, row, x, y, z);
      ASSERT_EQ(hit.HasPoint, point);
      if (!hit.HasPoint) {
        pointless += hit.Hit;
        continue;
      }
      ++points;
      EXPECT_EQ(x, hit.X);
      EXPECT_EQ(y, hit.Y);
      EXPECT_EQ(z, hit.Z);
      EXPECT_LT(std::fabs(hit.Z), 1e-4);
      ASSERT_EQ(hit.Names.size(), 1u);
      const int i = static_cast<int>(hit.Names[0]) / kSquares, j = static_cast<int>(hit.Names[0]) % kSquares;
      const double sx = kOrigin + static_cast<float>(i) * kPitch, sy = kOrigin + static_cast<float>(j) * kPitch;
      EXPECT_GT(hit.X, sx - 1e-4);
      EXPECT_LT(hit.X, sx + kSide + 1e-4);
      EXPECT_GT(hit.Y, sy - 1e-4);
      EXPECT_LT(hit.Y, sy + kSide + 1e-4);
    }
  // Both kinds of place were met: on the squares, and beside them, where
  // only the nearby pass finds one.
  EXPECT_GT(points, 100);
  EXPECT_GT(pointless, 10);
}

TEST_F(Picking, AtTheLargestSelectionBufferTheNearestRecordedIsFlaggedIncomplete) {
  // 6000 quads over the middle, each named on the pick's slot (5 words a
  // record): 16384 words hold the first 3276. The nearest recorded is quad
  // 1000; quad 5000, beyond them, is nearer still.
  constexpr GLuint kQuads = 6000, kNearestRecorded = 1000, kNearest = 5000;
  form->ApplyView({10, 0, 0, 0, 0});
  form->Scene = [] {
    glPushName(0);
    for (GLuint i = 0; i < kQuads; ++i) {
      const float z = i == kNearest ? 1.5f : i == kNearestRecorded ? 1.0f : static_cast<float>(i % 500) / 1000.0f;
      glLoadName(i);
      glBegin(GL_QUADS);
      glVertex3f(-1, -1, z), glVertex3f(1, -1, z), glVertex3f(1, 1, z), glVertex3f(-1, 1, z);
      glEnd();
    }
    glPopName();
  };
  struct Case {
    const char* What;
    std::size_t Largest;  // the largest buffer, in GLuint
    bool Incomplete;
    GLuint Nearest;
    double Z;
  };
  const Case cases[] = {
      {"the largest buffer the first one", 16384, true, kNearestRecorded, 1.0},
      {"room for every hit", std::size_t{1} << 26, false, kNearest, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::size_t before = SetLargestSelectBuffer(c.Largest);
    const TPickHit hit = form->PickAt(kFormWidth / 2, kFormHeight / 2);
    SetLargestSelectBuffer(before);
    ASSERT_TRUE(hit.Hit);
    EXPECT_EQ(hit.Incomplete, c.Incomplete);
    EXPECT_EQ(hit.Names, std::vector<GLuint>{c.Nearest});
    ASSERT_TRUE(hit.HasPoint);
    EXPECT_NEAR(hit.Z, c.Z, 1e-4);
  }
}

// A viewer of its own, as its author writes it, with the quads as its scene.
struct TAskingViewer : TOstrel {
  using TOstrel::TOstrel;
  void DrawScene() override {
    if (RenderMode() == GL_SELECT) ++SelectionDraws;
    DrawQuads();
  }
  int SelectionDraws = 0;
};

// A left click with Shift held, through the real event queue.
TTestResult ShiftClick(TTestViewer& viewer, int x, int y) {
  SDL_SetModState(KMOD_LSHIFT);
  TTestResult result = viewer.Click(x, y);
  SDL_SetModState(KMOD_NONE);
  return result;
}

TEST(PickingAsked, ShiftClickPicksOnlyForAViewerThatAskedAndIsAPlainClickOtherwise) {
  struct Case {
    const char* What;
    bool Switch;   // PickOnShiftClick
    bool Handler;  // OnPick
  };
  const Case cases[] = {
      {"nothing asked", false, false},
      {"PickOnShiftClick", true, false},
      {"OnPick set", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TViewerHost host;
    TTestViewer viewer = host.Create<TAskingViewer>(120, 90);
    auto& form = *viewer.As<TAskingViewer>();
    form.PickOnShiftClick = c.Switch;
    int picks = 0;
    if (c.Handler) form.OnPick = [&](TObject*, const TPickHit&) { ++picks; };
    OSTREL_EXPECT_OK(ShiftClick(viewer, 60, 45));
    const bool asked = c.Switch || c.Handler;
    EXPECT_EQ(form.SelectionDraws > 0, asked);
    EXPECT_EQ(picks, c.Handler ? 1 : 0);
    // The key help lists the click only where it picks.
    const std::vector<TKeyHelpLine> help = form.KeyHelp();
    EXPECT_EQ(std::any_of(help.begin(), help.end(), [](const TKeyHelpLine& l) { return l.Keys == "Shift+klik"; }),
              asked);
    // PickAt from code picks whatever the switch.
    form.SelectionDraws = 0;
    EXPECT_EQ(form.PickAt(60, 45).Names, std::vector<GLuint>{2});
    EXPECT_GT(form.SelectionDraws, 0);
  }
}

// The wheels in display lists; with Asks, a viewer that picks them and
// draws them for the pick without the lists.
class TWheelsViewer : public TOstrel {
 public:
  TWheelsViewer(TComponent* Owner, bool Asks) : TOstrel(Owner), FAsks(Asks) {}
  void Create() override {
    TOstrel::Create();
    PickOnShiftClick = FAsks;
    FCameraR = 40;
    if (HasRenderingContext()) FLists.Compile();
  }
  void DrawScene() override {
    if (RenderMode() == GL_SELECT) ++SelectionDraws;
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    FLists.Draw(true);
    glPopAttrib();
  }
  void DrawSceneForPick() override {
    if (!FAsks) return TOstrel::DrawSceneForPick();
    ++SelectionDraws;
    FLists.Draw(false);
  }
  void Picked(const TPickHit& Hit) override { Picks.push_back(Hit); }
  int SelectionDraws = 0;
  std::vector<TPickHit> Picks;

 private:
  bool FAsks;
  gear_lists::TWheelLists FLists;
};

TEST(PickingDisplayLists, AViewerOfDisplayListsIsShiftClickedSafelyAndPicksWithoutThem) {
  for (const bool asks : {false, true}) {
    SCOPED_TRACE(asks ? "asks, with its own pick draw" : "did not ask");
    TViewerHost host;
    TTestViewer viewer = host.Create<TWheelsViewer>(300, 300, asks);
    auto& form = *viewer.As<TWheelsViewer>();
    ASSERT_NE(form.HasRenderingContext(), false);
    const TOstrelView view = form.View();
    // Over each wheel's hub, seen face on.
    for (GLuint i = 0; i < 3; ++i) {
      const gear_lists::TWheel& w = gear_lists::Wheels()[i];
      form.CaptureFrame();
      GLdouble modelView[16], projection[16];
      GLint viewport[4];
      glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
      glGetDoublev(GL_PROJECTION_MATRIX, projection);
      glGetIntegerv(GL_VIEWPORT, viewport);
      const double r = (w.Hole + w.Root) / 2;
      double wx = 0, wy = 0, wz = 0;
      gluProject(w.X + r, w.Y, w.Thickness / 2, modelView, projection, viewport, &wx, &wy, &wz);
      OSTREL_EXPECT_OK(ShiftClick(viewer, static_cast<int>(wx), viewport[3] - 1 - static_cast<int>(wy)));
    }
    EXPECT_EQ(form.View(), view);
    if (!asks) {
      EXPECT_EQ(form.SelectionDraws, 0);
      EXPECT_TRUE(form.Picks.empty());
      continue;
    }
    ASSERT_EQ(form.Picks.size(), 3u);
    for (GLuint i = 0; i < 3; ++i) {
      EXPECT_EQ(form.Picks[i].Names, std::vector<GLuint>{i + 1});
      EXPECT_TRUE(form.Picks[i].HasPoint);
      // 40 units away the depth's precision is a few 1e-4 (it falls with
      // the distance's square).
      EXPECT_NEAR(form.Picks[i].Z, gear_lists::Wheels()[i].Thickness / 2, 1e-3);
    }
  }
}

TEST(PickingKit, PickGoesThroughTheViewersOwnCall) {
  struct TQuadViewer : TOstrel {
    using TOstrel::TOstrel;
    void DrawScene() override { DrawQuads(); }
  };
  TViewerHost host;
  TTestViewer viewer = host.Create<TQuadViewer>(120, 90);
  const TPickHit hit = viewer.Pick(60, 45);
  ASSERT_TRUE(hit.Hit);
  EXPECT_EQ(hit.Names, (std::vector<GLuint>{2}));
  const TPickHit direct = viewer.Form()->PickAt(60, 45);
  EXPECT_EQ(hit.Z, direct.Z);
  EXPECT_FALSE(TTestViewer().Pick(60, 45).Hit);
}

}  // namespace
