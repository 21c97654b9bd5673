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

#include <cstddef>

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
