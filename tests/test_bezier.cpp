// DrawBezierCurve and DrawBezierSurface in a real Mesa context: what they
// draw (pixels and feedback mode), the GL state they leave behind, and the
// current normal they must keep.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Bezier.h"
#include "TestSupport.h"

namespace {

constexpr int kWindowSize = 128;

struct Vec3 {
  float x, y, z;
};

bool Close(const Vec3& a, const Vec3& b, float tolerance = 1e-3f) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

std::string ToString(const Vec3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

Vec3 CurrentNormal() {
  GLfloat normal[3];
  glGetFloatv(GL_CURRENT_NORMAL, normal);
  return {normal[0], normal[1], normal[2]};
}

// The demo scene's surface: 5 rows x 6 columns, Q(i, j) = ((i - 2) / 2, -1,
// (j - 2) / 2) with three points raised or lowered.
constexpr int kDemoSize[2] = {5, 6};

std::vector<float> DemoSurfacePoints() {
  const int rows = kDemoSize[0], columns = kDemoSize[1];
  std::vector<float> points(std::size_t(rows) * std::size_t(columns) * 3);
  auto y = [&](int i, int j) -> float& {
    return points[(std::size_t(i) * std::size_t(columns) + std::size_t(j)) * 3 + 1];
  };
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      float* p = &points[(std::size_t(i) * std::size_t(columns) + std::size_t(j)) * 3];
      p[0] = float(i - 2) / 2.0f;
      p[1] = -1.0f;
      p[2] = float(j - 2) / 2.0f;
    }
  y(2, 2) = 3.0f;
  y(3, 2) = 4.0f;
  y(0, 4) = -1.5f;
  return points;
}

Vec3 PointAt(const std::vector<float>& points, int index) {
  const float* p = &points[std::size_t(index) * 3];
  return {p[0], p[1], p[2]};
}

// --- Feedback mode: the primitives GL would rasterise, in window coordinates.

struct FeedbackVertex {
  Vec3 position;
  std::array<float, 4> colour;  // only with GL_3D_COLOR
};

struct FeedbackPrimitive {
  GLenum token;  // GL_POINT_TOKEN, GL_LINE_TOKEN, GL_POLYGON_TOKEN, ...
  std::vector<FeedbackVertex> vertices;
};

// Runs draw in feedback mode; type is GL_3D or GL_3D_COLOR (RGBA).
std::vector<FeedbackPrimitive> CaptureFeedback(GLenum type, const std::function<void()>& draw) {
  std::vector<GLfloat> buffer(1 << 20);
  glFeedbackBuffer(GLsizei(buffer.size()), type, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  const GLint used = glRenderMode(GL_RENDER);
  EXPECT_GE(used, 0) << "feedback buffer overflow";

  const bool withColour = type == GL_3D_COLOR;
  std::vector<FeedbackPrimitive> primitives;
  GLint at = 0;
  auto readVertex = [&] {
    FeedbackVertex vertex{{buffer[at], buffer[at + 1], buffer[at + 2]}, {}};
    at += 3;
    if (withColour) {
      for (float& channel : vertex.colour) channel = buffer[at++];
    }
    return vertex;
  };
  while (at < used) {
    FeedbackPrimitive primitive{GLenum(buffer[at++]), {}};
    int vertexCount = 0;
    switch (primitive.token) {
      case GL_POINT_TOKEN: vertexCount = 1; break;
      case GL_LINE_TOKEN:
      case GL_LINE_RESET_TOKEN: vertexCount = 2; break;
      case GL_POLYGON_TOKEN: vertexCount = int(buffer[at++]); break;
      default: ADD_FAILURE() << "unexpected feedback token " << primitive.token; return primitives;
    }
    for (int i = 0; i < vertexCount; ++i) primitive.vertices.push_back(readVertex());
    primitives.push_back(std::move(primitive));
  }
  return primitives;
}

bool IsLine(const FeedbackPrimitive& p) { return p.token == GL_LINE_TOKEN || p.token == GL_LINE_RESET_TOKEN; }

// Line segments joined into strips: a segment that starts where the previous
// one ended continues its strip. Each strip is its list of vertices.
std::vector<std::vector<Vec3>> LineStrips(const std::vector<FeedbackPrimitive>& primitives) {
  std::vector<std::vector<Vec3>> strips;
  for (const FeedbackPrimitive& p : primitives) {
    if (!IsLine(p)) continue;
    const Vec3 from = p.vertices[0].position, to = p.vertices[1].position;
    if (strips.empty() || !Close(strips.back().back(), from)) strips.push_back({from});
    strips.back().push_back(to);
  }
  return strips;
}

std::vector<Vec3> Points(const std::vector<FeedbackPrimitive>& primitives) {
  std::vector<Vec3> points;
  for (const FeedbackPrimitive& p : primitives)
    if (p.token == GL_POINT_TOKEN) points.push_back(p.vertices[0].position);
  return points;
}

// --- Pixels.

bool IsLit(const Rgb& pixel) { return pixel[0] > 127 || pixel[1] > 127 || pixel[2] > 127; }

// The whole frame, row by row from the bottom.
std::vector<Rgb> ReadFrame() {
  std::vector<Rgb> frame(std::size_t(kWindowSize * kWindowSize));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWindowSize, kWindowSize, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
  return frame;
}

float DistanceToSegment(float px, float py, const Vec3& a, const Vec3& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  float t = ((px - a.x) * dx + (py - a.y) * dy) / (dx * dx + dy * dy);
  t = std::fmax(0.0f, std::fmin(1.0f, t));
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Each test gets a fresh context of its own, so no GL state leaks between
// tests; the projection maps object x and y to window pixels.
class BezierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    window_ = SDL_CreateWindow("test_bezier", 0, 0, kWindowSize, kWindowSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();

    glViewport(0, 0, kWindowSize, kWindowSize);
    UseProjection(0, kWindowSize, 0, kWindowSize, -1, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  void TearDown() override {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  static void UseProjection(double left, double right, double bottom, double top, double nearZ, double farZ) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(left, right, bottom, top, nearZ, farZ);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }

  // A view of the demo surface that clips none of it.
  static void ViewDemoSurface() { UseProjection(-2, 2, -2, 5, -3, 3); }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

// --- The curve.

TEST_F(BezierTest, TwoPointCurveDrawsTheStraightSegmentBetweenThem) {
  struct Segment {
    const char* name;
    Vec3 from, to;
  };
  const Segment segments[] = {
      {"horizontal", {10.5f, 20.5f, 0}, {117.5f, 20.5f, 0}},
      {"shallow", {10.5f, 10.5f, 0}, {110.5f, 60.5f, 0}},
      {"steep", {70.5f, 117.5f, 0}, {20.5f, 10.5f, 0}},
  };
  glColor3f(1, 1, 1);
  for (const Segment& segment : segments) {
    SCOPED_TRACE(segment.name);
    glClear(GL_COLOR_BUFFER_BIT);
    const float points[] = {segment.from.x, segment.from.y, 0, segment.to.x, segment.to.y, 0};
    DrawBezierCurve(2, points, false);
    const std::vector<Rgb> frame = ReadFrame();
    auto lit = [&](int x, int y) { return IsLit(frame[std::size_t(y) * kWindowSize + std::size_t(x)]); };

    // Nothing lit off the segment ...
    for (int y = 0; y < kWindowSize; ++y)
      for (int x = 0; x < kWindowSize; ++x)
        if (lit(x, y)) {
          ASSERT_LE(DistanceToSegment(float(x) + 0.5f, float(y) + 0.5f, segment.from, segment.to), 1.0f)
              << "lit pixel (" << x << ", " << y << ") off the segment";
        }
    // ... and the segment lit from one end to the other.
    for (int step = 0; step <= 100; ++step) {
      const float t = float(step) / 100.0f;
      const int x = int(segment.from.x + t * (segment.to.x - segment.from.x));
      const int y = int(segment.from.y + t * (segment.to.y - segment.from.y));
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) near = near || lit(x + dx, y + dy);
      ASSERT_TRUE(near) << "gap at t = " << t << ", pixel (" << x << ", " << y << ")";
    }
  }
}

TEST_F(BezierTest, CurveIsOneStripOf101PointsAfterTheControlPolygonWhenAskedFor) {
  struct Case {
    bool showControlPolygon;
    bool stipplingBefore;
    bool stipplingAfter;
  };
  const Case cases[] = {
      {false, false, false},
      {false, true, true},
      {true, false, false},
      {true, true, false},
  };
  const float points[] = {10, 10, 0, 64, 120, 0, 118, 10, 0};
  const Vec3 first{10, 10, 0.5f}, last{118, 10, 0.5f};  // z = 0 lies mid depth range
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("showControlPolygon ") + (c.showControlPolygon ? "true" : "false") +
                 ", stippling before " + (c.stipplingBefore ? "on" : "off"));
    c.stipplingBefore ? glEnable(GL_LINE_STIPPLE) : glDisable(GL_LINE_STIPPLE);

    const auto strips = LineStrips(CaptureFeedback(GL_3D, [&] { DrawBezierCurve(3, points, c.showControlPolygon); }));

    ASSERT_EQ(strips.size(), c.showControlPolygon ? 2u : 1u);
    if (c.showControlPolygon) {
      const std::vector<Vec3>& polygon = strips.front();
      ASSERT_EQ(polygon.size(), 3u);
      for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(Close(polygon[i], {points[3 * i], points[3 * i + 1], 0.5f}));
    }
    const std::vector<Vec3>& curve = strips.back();
    EXPECT_EQ(curve.size(), 101u);
    EXPECT_TRUE(Close(curve.front(), first)) << ToString(curve.front());
    EXPECT_TRUE(Close(curve.back(), last)) << ToString(curve.back());
    // Halfway along, the quadratic is at (P0 + 2 P1 + P2) / 4.
    EXPECT_TRUE(Close(curve[50], {64, 65, 0.5f})) << ToString(curve[50]);

    EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE), GLboolean(c.stipplingAfter));
    EXPECT_FALSE(glIsEnabled(GL_MAP1_VERTEX_3));
  }
}

TEST_F(BezierTest, ControlPolygonIsDashedFivePixelsOnFiveOff) {
  // The first edge runs along row 100; the curve bends away below it, so
  // from x = 60 on that row holds the polygon alone.
  const float points[] = {10.5f, 100.5f, 0, 117.5f, 100.5f, 0, 117.5f, 10.5f, 0};
  glColor3f(1, 1, 1);
  DrawBezierCurve(3, points, true);

  std::vector<int> runs;  // lengths of alternating lit and dark runs
  bool previous = IsLit(ReadPixel(60, 100));
  int length = 0;
  for (int x = 60; x <= 115; ++x) {
    const bool lit = IsLit(ReadPixel(x, 100));
    if (lit != previous) {
      runs.push_back(length);
      length = 0;
      previous = lit;
    }
    ++length;
  }
  // The first run may be cut short by where the scan starts, and the last
  // (never recorded) by where it ends.
  ASSERT_GE(runs.size(), 5u) << "no dashes on the first edge";
  for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[i], 5) << "run " << i;
}

// --- The surface.

TEST_F(BezierTest, SurfaceEvaluatorRunsAlongRowsInUAndDownColumnsInV) {
  const std::vector<float> points = DemoSurfacePoints();
  DrawBezierSurface(kDemoSize, points.data(), false);

  GLint order[2];
  glGetMapiv(GL_MAP2_VERTEX_3, GL_ORDER, order);
  EXPECT_EQ(order[0], 6) << "order along u: the columns";
  EXPECT_EQ(order[1], 5) << "order along v: the rows";
  GLfloat domain[4];
  glGetMapfv(GL_MAP2_VERTEX_3, GL_DOMAIN, domain);
  EXPECT_EQ((std::array<float, 4>{domain[0], domain[1], domain[2], domain[3]}), (std::array<float, 4>{0, 100, 0, 100}));
  EXPECT_TRUE(glIsEnabled(GL_MAP2_VERTEX_3));
}

TEST_F(BezierTest, SurfaceMeshCoversTheWholePatch) {
  ViewDemoSurface();
  const std::vector<float> points = DemoSurfacePoints();
  const auto primitives = CaptureFeedback(GL_3D, [&] { DrawBezierSurface(kDemoSize, points.data(), false); });

  std::size_t triangles = 0;
  std::vector<Vec3> vertices;
  for (const FeedbackPrimitive& p : primitives) {
    ASSERT_EQ(p.token, GLenum(GL_POLYGON_TOKEN));
    triangles += p.vertices.size() - 2;
    for (const FeedbackVertex& v : p.vertices) vertices.push_back(v.position);
  }
  EXPECT_EQ(triangles, 2u * 30 * 30) << "a 30 x 30 mesh of quadrilaterals";

  // A Bézier patch passes through its four corner control points; in window
  // coordinates of ViewDemoSurface (128 pixels across 4 units wide, 7 high,
  // depth -3..3 onto 0..1, eye z = object z).
  auto toWindow = [](const Vec3& p) {
    return Vec3{(p.x + 2) / 4 * kWindowSize, (p.y + 2) / 7 * kWindowSize, (3 - p.z) / 6};
  };
  const int rows = kDemoSize[0], columns = kDemoSize[1];
  for (const int corner : {0, columns - 1, (rows - 1) * columns, rows * columns - 1}) {
    const Vec3 expected = toWindow(PointAt(points, corner));
    bool found = false;
    for (const Vec3& v : vertices) found = found || Close(v, expected, 0.01f);
    EXPECT_TRUE(found) << "corner control point " << corner << " at " << ToString(expected);
  }
}

TEST_F(BezierTest, ControlPointsAreDrawnAtSizeTwoOnlyWhenAskedFor) {
  struct Case {
    bool showControlPoints;
    float pointSizeBefore;
    float pointSizeAfter;
  };
  const Case cases[] = {
      {true, 1, 2},
      {true, 7, 2},
      {false, 1, 1},
      {false, 7, 7},
  };
  // A 2 x 3 grid in pixel coordinates, every point distinct.
  const int size[2] = {2, 3};
  const float points[] = {10, 10, 0, 60, 20, 0, 110, 10, 0, 10, 100, 0, 60, 110, 0, 110, 100, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("showControlPoints ") + (c.showControlPoints ? "true" : "false") + ", point size before " +
                 std::to_string(c.pointSizeBefore));
    glPointSize(c.pointSizeBefore);

    const std::vector<Vec3> drawn =
        Points(CaptureFeedback(GL_3D, [&] { DrawBezierSurface(size, points, c.showControlPoints); }));

    if (c.showControlPoints) {
      ASSERT_EQ(drawn.size(), 6u);
      for (std::size_t i = 0; i < 6; ++i)  // row by row, as stored
        EXPECT_TRUE(Close(drawn[i], {points[3 * i], points[3 * i + 1], 0.5f})) << "point " << i;
    } else {
      EXPECT_TRUE(drawn.empty());
    }
    GLfloat pointSize = 0;
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    EXPECT_EQ(pointSize, c.pointSizeAfter);
  }
}

TEST_F(BezierTest, EveryAutomaticNormalOfTheDemoSurfacePointsUp) {
  // Light 0 shines green from above, light 1 red from below, one-sided
  // lighting: a vertex whose normal points up comes out green with no red.
  ViewDemoSurface();
  const GLfloat fromAbove[] = {0, 1, 0, 0}, fromBelow[] = {0, -1, 0, 0};
  const GLfloat green[] = {0, 1, 0, 1}, red[] = {1, 0, 0, 1}, black[] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, fromAbove);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, green);
  glLightfv(GL_LIGHT0, GL_SPECULAR, black);
  glLightfv(GL_LIGHT1, GL_POSITION, fromBelow);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, red);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHT1);
  glEnable(GL_LIGHTING);
  glEnable(GL_AUTO_NORMAL);

  const std::vector<float> points = DemoSurfacePoints();
  const auto primitives = CaptureFeedback(GL_3D_COLOR, [&] { DrawBezierSurface(kDemoSize, points.data(), false); });

  std::size_t vertices = 0;
  for (const FeedbackPrimitive& p : primitives)
    for (const FeedbackVertex& v : p.vertices) {
      ++vertices;
      ASSERT_GT(v.colour[1], 0.0f) << "normal not up at " << ToString(v.position);
      ASSERT_EQ(v.colour[0], 0.0f) << "normal down at " << ToString(v.position);
    }
  EXPECT_GT(vertices, 0u);
}

// --- The current normal.

TEST_F(BezierTest, DrawingKeepsTheCurrentNormalWithAutomaticNormalsOn) {
  struct Case {
    const char* name;
    Vec3 normal;  // OpenGL's initial one, or one that earlier drawing left set
    std::function<void()> draw;
  };
  static const std::vector<float> surface = DemoSurfacePoints();
  static const float curve[] = {-1, 0, 0, -0.5f, 1, 1, 0, 0.5f, 0, 0.5f, 1, -1, 1, 0, 0};
  const Case cases[] = {
      {"surface", {0, 0, 1}, [] { DrawBezierSurface(kDemoSize, surface.data(), false); }},
      {"surface with control points", {0, 1, 0}, [] { DrawBezierSurface(kDemoSize, surface.data(), true); }},
      {"curve with control polygon", {0, 0, 1}, [] { DrawBezierCurve(5, curve, true); }},
      {"curve", {0, 1, 0}, [] { DrawBezierCurve(5, curve, false); }},
  };
  glEnable(GL_AUTO_NORMAL);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    glNormal3f(c.normal.x, c.normal.y, c.normal.z);

    // A wrongly updated normal shows only once later calls touch the current
    // values, so each frame sets a colour before and after and draws a point.
    for (int frame = 0; frame < 3; ++frame) {
      glColor3f(0.2f, 0.6f, 0.4f);
      c.draw();
      glColor3f(1, 1, 1);
      glBegin(GL_POINTS);
      glVertex3f(0, 0, 0);
      glEnd();
      const Vec3 normal = CurrentNormal();
      ASSERT_TRUE(Close(normal, c.normal, 0)) << "frame " << frame << ": " << ToString(normal);
    }
  }
}

TEST_F(BezierTest, CurveIsLitAlikeInEveryFrameAfterTheSurface) {
  // White light from the viewer, no ambient: the curve's brightness is the
  // z of the normal it is lit with, 1 for OpenGL's initial (0, 0, 1).
  const GLfloat black[] = {0, 0, 0, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_AUTO_NORMAL);

  const float curve[] = {10.5f, 100.5f, 0, 117.5f, 100.5f, 0};
  const std::vector<float> surface = DemoSurfacePoints();  // a few pixels at the origin
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    DrawBezierCurve(2, curve, false);
    EXPECT_TRUE(Near(ReadPixel(64, 100), Rgb{255, 255, 255}));
    glColor3f(0.2f, 0.6f, 0.4f);
    DrawBezierSurface(kDemoSize, surface.data(), false);
  }
}

}  // namespace

namespace {

// The positions of every vertex drawn, in the order drawn.
std::vector<Vec3> Positions(const std::vector<FeedbackPrimitive>& primitives) {
  std::vector<Vec3> positions;
  for (const FeedbackPrimitive& p : primitives)
    for (const FeedbackVertex& v : p.vertices) positions.push_back(v.position);
  return positions;
}

// The drawings without the evaluators (for selection mode) give the same
// primitives, vertex for vertex, and touch neither the evaluators nor the
// client arrays.
TEST_F(BezierTest, TheArrayDrawnCurveAndMeshAreTheEvaluatorsOwn) {
  ViewDemoSurface();
  const std::vector<float> surface = DemoSurfacePoints();
  const float curve[] = {-1, -1, 0, -0.5f, 1, 0.5f, 0, 0.5f, 0, 0.5f, 1, -0.5f, 1, -1, 0};
  struct Case {
    const char* What;
    std::function<void()> Evaluated, FromArrays;
  };
  const Case cases[] = {
      {"the curve", [&] { DrawBezierCurve(5, curve, false); }, [&] { DrawBezierCurvePoints(5, curve); }},
      {"the surface", [&] { DrawBezierSurface(kDemoSize, surface.data(), false); },
       [&] { DrawBezierSurfaceMesh(kDemoSize, surface.data()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const auto evaluated = CaptureFeedback(GL_3D, c.Evaluated);
    glDisable(GL_MAP1_VERTEX_3);
    glDisable(GL_MAP2_VERTEX_3);
    GLint arrayBuffer = 0;
    glEnableClientState(GL_COLOR_ARRAY);  // left on by the caller: not read
    const auto fromArrays = CaptureFeedback(GL_3D, c.FromArrays);
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    glDisableClientState(GL_COLOR_ARRAY);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    EXPECT_EQ(arrayBuffer, 0);
    EXPECT_FALSE(glIsEnabled(GL_MAP1_VERTEX_3));
    EXPECT_FALSE(glIsEnabled(GL_MAP2_VERTEX_3));
    ASSERT_EQ(fromArrays.size(), evaluated.size());
    for (std::size_t i = 0; i < evaluated.size(); ++i) EXPECT_EQ(fromArrays[i].token, evaluated[i].token);
    const std::vector<Vec3> a = Positions(evaluated), b = Positions(fromArrays);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
      ASSERT_TRUE(Close(a[i], b[i], 1e-3f)) << i << ": " << ToString(a[i]) << " " << ToString(b[i]);
  }
}

}  // namespace
