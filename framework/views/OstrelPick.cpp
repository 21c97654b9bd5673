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
#include "views/OstrelPickBuffer.h"

namespace {

// The exact pass covers a thousandth of a pixel around its centre: the
// nearest depth recorded is the depth at the centre within a thousandth of
// the depth's change across a pixel. The second pass, for thin lines and
// points beside the pointer, covers a few pixels around it.
constexpr double kExactSize = 0.001;
constexpr double kNearbySize = 5;

// Selection buffer sizes, in GLuint. A buffer too small for a pass's hits
// grows sixteenfold and the scene is drawn again: a scene of 300 000 named
// parts (5 words each, with the pass's own name) takes three draws from the
// first size. The largest, 256 MB, lives for one pass only.
constexpr std::size_t kFirstBufferSize = 16384;
constexpr std::size_t kBufferGrowth = 16;
std::size_t gLargestBufferSize = std::size_t{1} << 26;

// The name the pass pushes before the scene's draw, so that a scene that
// calls glLoadName first replaces it (the name stack is never empty). A
// record whose outermost name is still this one has it taken off.
constexpr GLuint kNameSlot = 0xFFFFFFFFu;
// What a word of the buffer holds until the pass writes it: as a record's
// name count it never fits the buffer, so an unwritten tail ends the reading.
constexpr GLuint kUnwritten = 0xFFFFFFFFu;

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
  // False when the scene left an attribute stack full: no pick then.
  bool Saved() const { return FSaved.Saved(); }

 private:
  const TSavedGlState FSaved;
  void* FBuffer = nullptr;
  GLint FBufferSize = 0;
};

}  // namespace

std::size_t SetLargestSelectBuffer(std::size_t Words) {
  const std::size_t before = gLargestBufferSize;
  gLargestBufferSize = std::max(Words, kFirstBufferSize);
  return before;
}

// The nearest hit of one pass, and what turns its depth into a point.
struct TOstrel::TSelection {
  bool Hit = false;
  bool Incomplete = false;  // the buffer overflowed at its largest
  std::vector<GLuint> Names;
  GLuint Depth = 0;
  GLdouble ModelView[16] = {};
  GLdouble Projection[16] = {};
  GLint Viewport[4] = {};
};

bool TOstrel::SelectNearest(double WX, double WY, double Size, TSelection& Out) {
  const int width = ClientWidth();
  const int height = ClientHeight();
  // A grown buffer, freed when the pass ends (after the scope has given GL
  // back the scene's own buffer).
  std::vector<GLuint> grown;
  const TPickScope scope;
  if (!scope.Saved()) return Out.Hit = false;
  Out.Viewport[0] = Out.Viewport[1] = 0;
  Out.Viewport[2] = width;
  Out.Viewport[3] = height;
  glViewport(0, 0, width, height);
  const TFrustum f = ProjectionFrustum(*this, width, height);
  std::size_t size = std::clamp(FSelectBufferHint, kFirstBufferSize, gLargestBufferSize);
  GLuint* buffer = nullptr;
  GLint records = -1;
  for (;;) {
    if (size <= kFirstBufferSize) {
      FSelectBuffer.assign(kFirstBufferSize, kUnwritten);
      buffer = FSelectBuffer.data();
    } else {
      grown.assign(size, kUnwritten);
      buffer = grown.data();
    }
    glSelectBuffer(static_cast<GLsizei>(size), buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(kNameSlot);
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
    if (records >= 0 || size >= gLargestBufferSize) break;
    size = std::min(size * kBufferGrowth, gLargestBufferSize);
  }
  Out.Hit = false;
  Out.Incomplete = records < 0;
  // Each record: the number of names, the nearest and farthest depth, the
  // names from the outermost. After an overflow the records run to the
  // buffer's end, the last one cut short.
  const std::size_t used = size;
  const GLint most = records < 0 ? std::numeric_limits<GLint>::max() : records;
  std::size_t at = 0;
  for (GLint r = 0; r < most && at + 3 <= used; ++r) {
    const GLuint count = buffer[at];
    const GLuint nearest = buffer[at + 1];
    if (count > used - at - 3) break;
    if (!Out.Hit || nearest < Out.Depth) {
      Out.Hit = true;
      Out.Depth = nearest;
      const GLuint* names = buffer + at + 3;
      const GLuint* last = names + count;
      if (names != last && *names == kNameSlot) ++names;
      Out.Names.assign(names, last);
    }
    at += 3 + count;
  }
  // The next pass starts at the size this one needed, with room to spare.
  FSelectBufferHint = records < 0 ? size : (at > kFirstBufferSize ? at + at / 4 : 0);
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
  // Only the exact pass gives a point: the nearby pass's nearest depth
  // belongs to somewhere in the pixels around, not to the pixel's centre.
  const bool exact = SelectNearest(wx, wy, kExactSize, nearest);
  if (!exact && !SelectNearest(wx, wy, kNearbySize, nearest)) {
    hit.Incomplete = nearest.Incomplete;
    return hit;
  }
  hit.Hit = true;
  hit.Incomplete = nearest.Incomplete;
  hit.Names = std::move(nearest.Names);
  const double depth = nearest.Depth / static_cast<double>(std::numeric_limits<GLuint>::max());
  hit.Depth = static_cast<float>(depth);
  if (exact)
    hit.HasPoint = gluUnProject(wx, wy, depth, nearest.ModelView, nearest.Projection, nearest.Viewport, &hit.X, &hit.Y,
                                &hit.Z) == GL_TRUE;
  if (!hit.HasPoint) hit.X = hit.Y = hit.Z = 0;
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
      // Only a viewer that asked for picking draws in selection mode on a
      // click: some drivers cannot draw every scene so.
      FPickPending = (Message.WParam & MK_SHIFT) != 0 && (PickOnShiftClick || OnPick);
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
