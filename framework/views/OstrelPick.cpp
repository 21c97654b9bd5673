// Picking: the scene drawn in selection mode over a pixel, the nearest hit's
// names and depth, the scene point under it, and the Shift + click that asks
// for one.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "Ostrel.h"
#include "glstate/GlState.h"

namespace {

// The exact pass covers a thousandth of a pixel around its centre: the
// nearest depth recorded is the depth at the centre within a thousandth of
// the depth's change across a pixel. The second pass, for thin lines and
// points beside the pointer, covers a few pixels around it.
constexpr double kExactSize = 0.001;
constexpr double kNearbySize = 5;

constexpr std::size_t kFirstBufferSize = 1024;
// The largest selection buffer a pick grows to, in GLuint: far beyond any
// scene's names, and well inside GLsizei.
constexpr std::size_t kLargestBufferSize = std::size_t{1} << 28;

// Saves what a selection pass changes and puts it back: every attribute
// (viewport, matrix mode, enables, the scene's own changes), the matrices,
// the render mode's selection buffer.
class TPickScope {
 public:
  TPickScope() {
    glGetPointerv(GL_SELECTION_BUFFER_POINTER, &FBuffer);
    glGetIntegerv(GL_SELECTION_BUFFER_SIZE, &FBufferSize);
  }
  ~TPickScope() { glSelectBuffer(FBufferSize, static_cast<GLuint*>(FBuffer)); }
  TPickScope(const TPickScope&) = delete;
  TPickScope& operator=(const TPickScope&) = delete;

 private:
  const TSavedGlState FSaved;
  void* FBuffer = nullptr;
  GLint FBufferSize = 0;
};

}  // namespace

// The nearest hit of one pass, and what turns its depth into a point.
struct TOstrel::TSelection {
  bool Hit = false;
  std::vector<GLuint> Names;
  GLuint Depth = 0;
  GLdouble ModelView[16] = {};
  GLdouble Projection[16] = {};
  GLint Viewport[4] = {};
};

bool TOstrel::SelectNearest(double WX, double WY, double Size, TSelection& Out) {
  const int width = ClientWidth();
  const int height = ClientHeight();
  if (FSelectBuffer.empty()) FSelectBuffer.resize(kFirstBufferSize);
  const TPickScope scope;
  Out.Viewport[0] = Out.Viewport[1] = 0;
  Out.Viewport[2] = width;
  Out.Viewport[3] = height;
  glViewport(0, 0, width, height);
  const TFrustum f = ProjectionFrustum(*this, width, height);
  GLint records = -1;
  for (;;) {
    glSelectBuffer(static_cast<GLsizei>(FSelectBuffer.size()), FSelectBuffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(f.Left, f.Right, f.Bottom, f.Top, f.Near, f.Far);
    glGetDoublev(GL_PROJECTION_MATRIX, Out.Projection);
    glLoadIdentity();
    gluPickMatrix(WX, WY, Size, Size, Out.Viewport);
    glFrustum(f.Left, f.Right, f.Bottom, f.Top, f.Near, f.Far);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, FCameraR, 0, 0, 0, 0, 1, 0);
    TurnToScene();
    glGetDoublev(GL_MODELVIEW_MATRIX, Out.ModelView);
    if (FTeksturowanie) glEnable(GL_TEXTURE_2D);
    DrawSceneForPick();
    records = glRenderMode(GL_RENDER);
    // -1: the buffer overflowed; the hits it holds are not all of them.
    if (records >= 0 || FSelectBuffer.size() >= kLargestBufferSize) break;
    FSelectBuffer.resize(FSelectBuffer.size() * 2);
  }
  Out.Hit = false;
  // Each record: the number of names, the nearest and farthest depth, the
  // names from the outermost.
  const std::size_t used = FSelectBuffer.size();
  std::size_t at = 0;
  for (GLint r = 0; r < records && at + 3 <= used; ++r) {
    const GLuint count = FSelectBuffer[at];
    const GLuint nearest = FSelectBuffer[at + 1];
    if (at + 3 + count > used) break;
    if (!Out.Hit || nearest < Out.Depth) {
      Out.Hit = true;
      Out.Depth = nearest;
      Out.Names.assign(FSelectBuffer.begin() + static_cast<std::ptrdiff_t>(at + 3),
                       FSelectBuffer.begin() + static_cast<std::ptrdiff_t>(at + 3 + count));
    }
    at += 3 + count;
  }
  return Out.Hit;
}

TPickHit TOstrel::PickAt(int X, int Y) {
  TPickHit hit;
  if (!HasRenderingContext()) return hit;
  const int width = ClientWidth();
  const int height = ClientHeight();
  if (X < 0 || Y < 0 || X >= width || Y >= height) return hit;
  GLint mode = GL_RENDER;
  glGetIntegerv(GL_RENDER_MODE, &mode);
  if (mode != GL_RENDER) return hit;  // inside another selection or feedback
  // The pixel's centre, with rows counted from the bottom as GL counts them.
  const double wx = X + 0.5;
  const double wy = height - Y - 0.5;
  TSelection nearest;
  if (!SelectNearest(wx, wy, kExactSize, nearest) && !SelectNearest(wx, wy, kNearbySize, nearest)) return hit;
  hit.Hit = true;
  hit.Names = std::move(nearest.Names);
  const double depth = nearest.Depth / static_cast<double>(std::numeric_limits<GLuint>::max());
  hit.Depth = static_cast<float>(depth);
  hit.HasPoint = gluUnProject(wx, wy, depth, nearest.ModelView, nearest.Projection, nearest.Viewport, &hit.X, &hit.Y,
                              &hit.Z) == GL_TRUE;
  return hit;
}

bool TOstrel::PointAt(int X, int Y, double& SX, double& SY, double& SZ) {
  if (!HasRenderingContext()) return false;
  const int height = ClientHeight();
  if (X < 0 || Y < 0 || X >= ClientWidth() || Y >= height) return false;
  GLint mode = GL_RENDER;
  glGetIntegerv(GL_RENDER_MODE, &mode);
  if (mode != GL_RENDER) return false;
  const double wx = X + 0.5;
  const double wy = height - Y - 0.5;
  TSelection nearest;
  if (!SelectNearest(wx, wy, kExactSize, nearest)) return false;
  const double depth = nearest.Depth / static_cast<double>(std::numeric_limits<GLuint>::max());
  double x = 0, y = 0, z = 0;
  if (gluUnProject(wx, wy, depth, nearest.ModelView, nearest.Projection, nearest.Viewport, &x, &y, &z) != GL_TRUE)
    return false;
  SX = x;
  SY = y;
  SZ = z;
  return true;
}

bool TOstrel::PickMessage(const TMessage& Message) {
  const std::int32_t x = GET_X_LPARAM(Message.LParam);
  const std::int32_t y = GET_Y_LPARAM(Message.LParam);
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      FPickPending = (Message.WParam & MK_SHIFT) != 0;
      FPickX = x;
      FPickY = y;
      return false;
    case WM_MOUSEMOVE:
      if (x != FPickX || y != FPickY) FPickPending = false;
      return false;
    case WM_LBUTTONUP: {
      const bool click = FPickPending && (Message.WParam & MK_SHIFT) != 0 && x == FPickX && y == FPickY;
      FPickPending = false;
      if (!click) return false;
      const TPickHit hit = PickAt(x, y);
      Picked(hit);
      if (OnPick) OnPick(this, hit);
      return true;
    }
    default: return false;
  }
}
