// Unit Bezier: curves and surfaces through the OpenGL evaluators.
//
// GL state each function relies on or leaves behind:
//  - DrawBezierCurve defines and enables GL_MAP1_VERTEX_3 and disables it on
//    return; with the control polygon it sets the line stipple (5, 0x5555)
//    and leaves GL_LINE_STIPPLE disabled.
//  - DrawBezierSurface defines GL_MAP2_VERTEX_3 and the 2-D map grid and
//    leaves the evaluator enabled; with the control points it leaves point
//    size 2 set.
//  - Neither changes the current colour or the current normal.
#include "Bezier.h"

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <vector>

namespace {

// Both evaluators run over [0, 100] instead of [0, 1].
constexpr float kParameterFirst = 0.0f;
constexpr float kParameterLast = 100.0f;
constexpr int kFloatsPerPoint = 3;

// Dashes of 5 pixels alternating with gaps of 5 pixels.
constexpr GLint kStippleFactor = 5;
constexpr GLushort kStipplePattern = 0x5555;

constexpr GLfloat kControlPointSize = 2.0f;
constexpr GLint kSurfaceGridIntervals = 30;

void DrawStippledPolygon(int count, const float* points) {
  glLineStipple(kStippleFactor, kStipplePattern);
  glEnable(GL_LINE_STIPPLE);
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i < count; ++i) glVertex3fv(points + std::ptrdiff_t{i} * kFloatsPerPoint);
  glEnd();
  glDisable(GL_LINE_STIPPLE);
}

void DrawControlPoints(int rows, int columns, const float* points) {
  glPointSize(kControlPointSize);
  glBegin(GL_POINTS);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) glVertex3fv(points + (std::ptrdiff_t{i} * columns + j) * kFloatsPerPoint);
  glEnd();
}

// Evaluated values must not change the current ones, but Mesa 22's
// glEvalMesh2 with GL_AUTO_NORMAL breaks that: from the next colour or
// evaluator call on, the current normal holds the colour that was current
// during the mesh, so whatever is lit next (the curves of the next frame)
// gets a wrong normal. Setting the normal read before the mesh again repairs
// it. Mesa's glEvalCoord1f has no such fault, so the curve needs no guard.
void EvaluateSurfaceMesh() {
  GLfloat currentNormal[3];
  glGetFloatv(GL_CURRENT_NORMAL, currentNormal);
  glMapGrid2f(kSurfaceGridIntervals, kParameterFirst, kParameterLast, kSurfaceGridIntervals, kParameterFirst,
              kParameterLast);
  glEvalMesh2(GL_FILL, 0, kSurfaceGridIntervals, 0, kSurfaceGridIntervals);
  glNormal3fv(currentNormal);
}

}  // namespace

void DrawBezierCurve(int count, const float* points, bool showControlPolygon) {
  if (showControlPolygon) DrawStippledPolygon(count, points);

  glMap1f(GL_MAP1_VERTEX_3, kParameterFirst, kParameterLast, kFloatsPerPoint, count, points);
  glEnable(GL_MAP1_VERTEX_3);
  // 101 points, u = 0, 1, ..., 100: the values a single-precision u from 0
  // in steps of 1.0 takes, counted in whole steps.
  glBegin(GL_LINE_STRIP);
  for (int step = 0; kParameterFirst + static_cast<float>(step) <= kParameterLast; ++step)
    glEvalCoord1f(kParameterFirst + static_cast<float>(step));
  glEnd();
  glDisable(GL_MAP1_VERTEX_3);
}

void DrawBezierSurface(const int* size, const float* points, bool showControlPoints) {
  const int rows = size[0];
  const int columns = size[1];
  if (showControlPoints) DrawControlPoints(rows, columns, points);

  // u runs along a row (column to column), v down a column (row to row).
  // The automatic normal is dP/du x dP/dv, so this choice decides which side
  // the normals face: up for the demo's grid, whose z grows along a row and
  // x down a column.
  glMap2f(GL_MAP2_VERTEX_3, kParameterFirst, kParameterLast, kFloatsPerPoint, columns, kParameterFirst, kParameterLast,
          kFloatsPerPoint * columns, rows, points);
  glEnable(GL_MAP2_VERTEX_3);

  EvaluateSurfaceMesh();
}

namespace {

// The Bernstein weights of degree order - 1 at t in [0, 1].
void BernsteinWeights(int order, double t, double* weights) {
  weights[0] = 1;
  for (int degree = 1; degree < order; ++degree) {
    double carried = 0;
    for (int k = 0; k < degree; ++k) {
      const double w = weights[k];
      weights[k] = carried + (1 - t) * w;
      carried = t * w;
    }
    weights[degree] = carried;
  }
}

// Draws a line strip or triangle strips from points in a client array, the
// client array state given back.
void DrawArrayStrips(GLenum mode, const std::vector<std::array<GLfloat, 3>>& vertices, int strips) {
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_INDEX_ARRAY);
  glDisableClientState(GL_EDGE_FLAG_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, vertices.data());
  const auto each = static_cast<GLsizei>(vertices.size() / static_cast<std::size_t>(strips));
  for (int i = 0; i < strips; ++i) glDrawArrays(mode, i * each, each);
  glPopClientAttrib();
}

}  // namespace

void DrawBezierCurvePoints(int count, const float* points) {
  std::vector<double> w(static_cast<std::size_t>(count));
  std::vector<std::array<GLfloat, 3>> line;
  for (int step = 0; kParameterFirst + static_cast<float>(step) <= kParameterLast; ++step) {
    const float u = kParameterFirst + static_cast<float>(step);
    BernsteinWeights(count, (u - kParameterFirst) / (kParameterLast - kParameterFirst), w.data());
    double p[3] = {0, 0, 0};
    for (int c = 0; c < count; ++c)
      for (int k = 0; k < 3; ++k) p[k] += w[static_cast<std::size_t>(c)] * points[c * kFloatsPerPoint + k];
    line.push_back({static_cast<GLfloat>(p[0]), static_cast<GLfloat>(p[1]), static_cast<GLfloat>(p[2])});
  }
  DrawArrayStrips(GL_LINE_STRIP, line, 1);
}

void DrawBezierSurfaceMesh(const int* size, const float* points) {
  const int rows = size[0];
  const int columns = size[1];
  constexpr int kPoints = kSurfaceGridIntervals + 1;
  // The mesh's parameters as glMapGrid2f and glEvalMesh2 step them: u along
  // a row, v down a column, each over [0, 100] in 30 intervals.
  std::vector<std::array<GLfloat, 3>> mesh(std::size_t{kPoints} * kPoints);
  std::vector<double> wu(static_cast<std::size_t>(columns)), wv(static_cast<std::size_t>(rows));
  const float step = (kParameterLast - kParameterFirst) / static_cast<float>(kSurfaceGridIntervals);
  for (int i = 0; i < kPoints; ++i) {
    const float v = kParameterFirst + static_cast<float>(i) * step;
    BernsteinWeights(rows, (v - kParameterFirst) / (kParameterLast - kParameterFirst), wv.data());
    for (int j = 0; j < kPoints; ++j) {
      const float u = kParameterFirst + static_cast<float>(j) * step;
      BernsteinWeights(columns, (u - kParameterFirst) / (kParameterLast - kParameterFirst), wu.data());
      double p[3] = {0, 0, 0};
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
          const double w = wv[static_cast<std::size_t>(r)] * wu[static_cast<std::size_t>(c)];
          const float* q = points + (std::ptrdiff_t{r} * columns + c) * kFloatsPerPoint;
          for (int k = 0; k < 3; ++k) p[k] += w * q[k];
        }
      auto& out = mesh[static_cast<std::size_t>(i) * kPoints + static_cast<std::size_t>(j)];
      for (int k = 0; k < 3; ++k) out[static_cast<std::size_t>(k)] = static_cast<GLfloat>(p[k]);
    }
  }
  // One strip per step of v, as the evaluator's filled mesh draws it:
  // (u, v), (u, v + dv) along each.
  std::vector<std::array<GLfloat, 3>> strips;
  strips.reserve(std::size_t{kSurfaceGridIntervals} * kPoints * 2);
  for (int i = 0; i < kSurfaceGridIntervals; ++i)
    for (int j = 0; j < kPoints; ++j) {
      strips.push_back(mesh[static_cast<std::size_t>(i) * kPoints + static_cast<std::size_t>(j)]);
      strips.push_back(mesh[static_cast<std::size_t>(i + 1) * kPoints + static_cast<std::size_t>(j)]);
    }
  DrawArrayStrips(GL_TRIANGLE_STRIP, strips, kSurfaceGridIntervals);
}
