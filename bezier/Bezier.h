/// \file
/// Unit Bezier: a Bézier curve and a Bézier surface drawn from their control
/// points with the OpenGL evaluators, into whatever context, matrices, colour
/// and lighting are current.
///
/// A control point is three consecutive floats (x, y, z); arrays of them are
/// contiguous. Both evaluators run over the parameter range [0, 100].
/// Neither function sets a normal: the curve is lit with the current normal,
/// the surface needs GL_AUTO_NORMAL, and both leave the current normal as it
/// was. No arguments are checked: count, rows and columns must lie between 1
/// and the implementation's maximum evaluator order.
#pragma once

/// Draws the curve of degree count - 1 through 101 evaluated points, u = 0,
/// 1, ..., 100. With showControlPolygon, first draws the control polygon
/// stippled (factor 5, pattern 0x5555) and disables stippling after it;
/// without, leaves stippling as it was. GL_MAP1_VERTEX_3 is disabled on return.
/// \param count the number of control points, 1 to the maximum order
/// \param points count control points
/// \param showControlPolygon whether to draw the control polygon too
void DrawBezierCurve(int count, const float* points, bool showControlPolygon);

/// Draws the surface over a rows x columns grid of control points stored row
/// by row (point (i, j) starts at float (i * columns + j) * 3). u runs along
/// a row (order columns), v down a column (order rows); a 30 x 30 filled mesh
/// is evaluated. With showControlPoints, first draws every control point at
/// point size 2, which stays set. GL_MAP2_VERTEX_3 stays enabled on return.
/// \param size {rows, columns}, each 1 to the maximum order
/// \param points rows x columns control points
/// \param showControlPoints whether to draw the control points too
void DrawBezierSurface(const int* size, const float* points, bool showControlPoints);

/// The curves and surfaces below are the same as the two above, their
/// points computed on the CPU and drawn from a client vertex array, without
/// the evaluators, normals or control points: for selection mode, where
/// Mesa 22.3 keeps memory for every vertex given between glBegin and glEnd
/// (evaluated ones too) but none for a vertex array. They change no
/// evaluator state and give the client array state back.

/// The curve of DrawBezierCurve: its 101 points as one line strip.
/// \param count the number of control points, 1 or more
/// \param points count control points
void DrawBezierCurvePoints(int count, const float* points);

/// The surface of DrawBezierSurface: its 30 x 30 mesh as 30 triangle
/// strips, one for each step down a column, as the evaluator's mesh.
/// \param size {rows, columns}, each 1 or more
/// \param points rows x columns control points, as DrawBezierSurface takes
void DrawBezierSurfaceMesh(const int* size, const float* points);
