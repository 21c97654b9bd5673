// Section planes: the scene cut by user clip planes in scene coordinates,
// the cuts through closed surfaces filled through the stencil buffer, the
// Ctrl + left drag that moves the nearest plane along its normal under the
// pointer. The Alt keys that add, flip and hide planes are in the
// framework's key table (form/OstrelKeys.cpp).
//
// A cut is filled where a ray from the eye crosses the cut surface an odd
// number of times: the stencil counts the crossings of the scene's
// fragments (every fragment inverts it, whatever its depth), and a quad on
// the plane, depth-tested against the scene, is drawn where the count is
// odd. With one plane the scene's own pass counts; with more, each plane
// has a pass of its own with only that plane on, and its quad is cut by
// the others. A window without a stencil buffer draws such frames into an
// off-screen framebuffer that has one and copies the picture into the
// window; frames without planes never do.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Ostrel.h"
#include "Wgl.h"
#include "glstate/Framebuffers.h"
#include "glstate/GlState.h"
#include "views/OstrelProjection.h"

namespace {

constexpr double kLargestNormalShare = 0.999;  // |cos| beyond which the normal runs along the pointer's ray

double Dot(const double (&a)[3], const double (&b)[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool UsablePlane(double A, double B, double C, double D) {
  return std::isfinite(A) && std::isfinite(B) && std::isfinite(C) && std::isfinite(D) && (A != 0 || B != 0 || C != 0);
}

}  // namespace

// A colour, depth and stencil target of the window's size, kept between
// frames while planes cut; bound for a frame and copied into the window.
class TSectionTarget {
 public:
  ~TSectionTarget() { Free(); }
  // Binds it at the size, made or made again as needed; false when the
  // driver cannot.
  bool Bind(int Width, int Height) {
    if (!FLoaded) {
      FLoaded = true;
      // Filled cuts need a copy into the window and a stencil beside the depth.
      FUsable = FApi.Load() && FApi.BlitFramebuffer && FApi.PackedDepthStencil;
    }
    if (!FUsable || Width <= 0 || Height <= 0) return false;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &FDrawBefore);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &FReadBefore);
    if (Width != FWidth || Height != FHeight) {
      Free();
      GLint renderbuffer = 0;
      glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
      FApi.GenFramebuffers(1, &FFramebuffer);
      FApi.GenRenderbuffers(2, FRenderbuffers);
      FApi.BindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
      FApi.BindRenderbuffer(GL_RENDERBUFFER, FRenderbuffers[0]);
      FApi.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, Width, Height);
      FApi.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FRenderbuffers[0]);
      FApi.BindRenderbuffer(GL_RENDERBUFFER, FRenderbuffers[1]);
      FApi.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, Width, Height);
      FApi.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, FRenderbuffers[1]);
      FApi.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, FRenderbuffers[1]);
      FApi.BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
      if (FApi.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Restore();
        Free();
        FUsable = false;
        return false;
      }
      FWidth = Width;
      FHeight = Height;
    }
    FApi.BindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
    FBound = true;
    return true;
  }
  bool Bound() const { return FBound; }
  // The picture into the framebuffer bound before, which is bound again.
  void CopyOut() {
    if (!FBound) return;
    FBound = false;
    glPushAttrib(GL_ENABLE_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    FApi.BindFramebuffer(GL_READ_FRAMEBUFFER, FFramebuffer);
    FApi.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(FDrawBefore));
    FApi.BlitFramebuffer(0, 0, FWidth, FHeight, 0, 0, FWidth, FHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    FApi.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(FReadBefore));
    glPopAttrib();
  }

 private:
  void Restore() {
    FApi.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(FDrawBefore));
    FApi.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(FReadBefore));
  }
  void Free() {
    if (!FFramebuffer) return;
    FApi.DeleteRenderbuffers(2, FRenderbuffers);
    FApi.DeleteFramebuffers(1, &FFramebuffer);
    FFramebuffer = 0;
    FWidth = FHeight = 0;
  }
  TFramebufferApi FApi;
  bool FLoaded = false, FUsable = false, FBound = false;
  GLuint FFramebuffer = 0, FRenderbuffers[2] = {};
  GLint FDrawBefore = 0, FReadBefore = 0;
  int FWidth = 0, FHeight = 0;
};

// --- The planes --------------------------------------------------------------

int TOstrel::MaxSectionPlanes() {
  GLint planes = 6;
  if (HasRenderingContext()) glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
  return std::max(6, static_cast<int>(planes));
}

int TOstrel::AddSectionPlane(double A, double B, double C, double D) {
  if (!UsablePlane(A, B, C, D) || static_cast<int>(FSections.size()) >= MaxSectionPlanes()) return -1;
  FSections.push_back({A, B, C, D});
  FActiveSection = static_cast<int>(FSections.size()) - 1;
  RenderFrame();
  return FActiveSection;
}

TSectionPlane TOstrel::SectionPlane(int Index) const {
  if (Index < 0 || Index >= static_cast<int>(FSections.size())) return {};
  return FSections[static_cast<std::size_t>(Index)];
}

bool TOstrel::SetSectionPlane(int Index, double A, double B, double C, double D) {
  if (Index < 0 || Index >= static_cast<int>(FSections.size()) || !UsablePlane(A, B, C, D)) return false;
  FSections[static_cast<std::size_t>(Index)] = {A, B, C, D};
  RenderFrame();
  return true;
}

bool TOstrel::RemoveSectionPlane(int Index) {
  if (Index < 0 || Index >= static_cast<int>(FSections.size())) return false;
  FSections.erase(FSections.begin() + Index);
  if (FActiveSection >= Index) --FActiveSection;
  if (FSectionDrag.Index == Index) FSectionDrag.Index = -1;
  if (FSections.empty()) ReleaseSectionTarget();
  RenderFrame();
  return true;
}

void TOstrel::SetSectionCaps(bool Value) {
  FSectionCaps = Value;
  RenderFrame();
}

void TOstrel::SetSectionCapColor(TColor Value) {
  FSectionCapColor = Value;
  RenderFrame();
}

void TOstrel::SetSectionPlanesShown(bool Value) {
  FSectionsHidden = !Value;
  RenderFrame();
}

bool TOstrel::FlipSectionPlane(int Index) {
  const TSectionPlane p = SectionPlane(Index);
  return Index >= 0 && Index < static_cast<int>(FSections.size()) && SetSectionPlane(Index, -p.A, -p.B, -p.C, -p.D);
}

int TOstrel::ToggleAxisSectionPlane(int Axis) {
  if (Axis < 0 || Axis > 2) return -1;
  for (std::size_t i = 0; i < FSections.size(); ++i) {
    const double n[3] = {FSections[i].A, FSections[i].B, FSections[i].C};
    if (n[Axis] != 0 && n[(Axis + 1) % 3] == 0 && n[(Axis + 2) % 3] == 0) {
      RemoveSectionPlane(static_cast<int>(i));
      return -1;
    }
  }
  const double pivot[3] = {FPivotX, FPivotY, FPivotZ};
  double n[3] = {0, 0, 0};
  n[Axis] = -1;
  FSectionsHidden = false;
  return AddSectionPlane(n[0], n[1], n[2], pivot[Axis]);
}

void TOstrel::ApplySectionPlanes(const std::vector<TSectionPlane>& Planes) {
  // A view without planes says nothing of them: the viewer keeps its own.
  if (Planes.empty()) return;
  if (SectionsCut() && Planes == FSections) return;
  FSections.clear();
  const int most = MaxSectionPlanes();
  for (const TSectionPlane& p : Planes)
    if (static_cast<int>(FSections.size()) < most && UsablePlane(p.A, p.B, p.C, p.D)) FSections.push_back(p);
  FSectionsHidden = false;
  FActiveSection = static_cast<int>(FSections.size()) - 1;
  if (FSections.empty()) ReleaseSectionTarget();
}

// --- The frame's passes ----------------------------------------------------

void TOstrel::ReleaseSectionTarget() {
  if (FSectionTarget && HasRenderingContext()) delete FSectionTarget;
  FSectionTarget = nullptr;
}

void TOstrel::BeginSectionFrame() {
  if (!FSectionCaps || FDrawingTile) return;
  GLint stencil = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  if (stencil > 0) return;
  if (!FSectionTarget) FSectionTarget = new TSectionTarget;
  FSectionTarget->Bind(ClientWidth(), ClientHeight());
}

void TOstrel::ClipToSections(bool Caps) {
  FSectionLit = glIsEnabled(GL_LIGHTING) == GL_TRUE;
  for (std::size_t i = 0; i < FSections.size(); ++i) {
    const GLdouble equation[4] = {FSections[i].A, FSections[i].B, FSections[i].C, FSections[i].D};
    glClipPlane(static_cast<GLenum>(GL_CLIP_PLANE0 + i), equation);
    glEnable(static_cast<GLenum>(GL_CLIP_PLANE0 + i));
  }
  if (!Caps || FSections.size() != 1) return;
  GLint stencil = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  if (stencil <= 0) return;
  // One plane: the scene's own pass counts its crossings.
  glStencilMask(1);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 0, 1);
  glStencilOp(GL_INVERT, GL_INVERT, GL_INVERT);
}

void TOstrel::CapSections() {
  const std::size_t count = FSections.size();
  const auto planes = [count](std::size_t except) {
    for (std::size_t j = 0; j < count; ++j)
      if (j == except)
        glDisable(static_cast<GLenum>(GL_CLIP_PLANE0 + j));
      else
        glEnable(static_cast<GLenum>(GL_CLIP_PLANE0 + j));
  };
  GLint stencil = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  if (FSectionCaps && stencil > 0) {
    const TSavedGlState saved;
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // The eye in scene coordinates: minus the turn's transpose of the move.
    const double eye[3] = {-(m[0] * m[12] + m[1] * m[13] + m[2] * m[14]), -(m[4] * m[12] + m[5] * m[13] + m[6] * m[14]),
                           -(m[8] * m[12] + m[9] * m[13] + m[10] * m[14])};
    double nearPlane = 0, farPlane = 0;
    ClipPlanes(nearPlane, farPlane);
    // A quad wider than anything the frustum or the box holds.
    const double half = 4 * (std::fabs(farPlane) + std::fabs(nearPlane)) + 4 * FOrthoScale + 1;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(1);
    glDepthFunc(GL_LESS);
    // The colour through the material when lit, never through the colour
    // material's tracking: the driver may take the current colour into the
    // material again when the attributes are popped.
    GLfloat current[4] = {1, 1, 1, 1};
    glGetFloatv(GL_CURRENT_COLOR, current);
    const GLfloat cap[4] = {static_cast<GLfloat>((FSectionCapColor & 0xFF) / 255.0),
                            static_cast<GLfloat>(((FSectionCapColor >> 8) & 0xFF) / 255.0),
                            static_cast<GLfloat>(((FSectionCapColor >> 16) & 0xFF) / 255.0), 1};
    glDisable(GL_COLOR_MATERIAL);
    for (std::size_t i = 0; i < count; ++i) {
      if (count > 1) {
        // This plane's crossings alone.
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        glDisable(GL_DEPTH_TEST);
        for (std::size_t j = 0; j < count; ++j)
          if (j == i)
            glEnable(static_cast<GLenum>(GL_CLIP_PLANE0 + j));
          else
            glDisable(static_cast<GLenum>(GL_CLIP_PLANE0 + j));
        glStencilFunc(GL_ALWAYS, 0, 1);
        glStencilOp(GL_INVERT, GL_INVERT, GL_INVERT);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        DrawScene();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      }
      // The cap: on the plane, where the crossings are odd, cut by the
      // other planes, lit as the scene began.
      planes(i);
      glEnable(GL_DEPTH_TEST);
      glDepthMask(GL_TRUE);
      glStencilFunc(GL_NOTEQUAL, 0, 1);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      if (FSectionLit)
        glEnable(GL_LIGHTING);
      else
        glDisable(GL_LIGHTING);
      const TSectionPlane& p = FSections[i];
      const double length = std::sqrt(p.A * p.A + p.B * p.B + p.C * p.C);
      const double n[3] = {p.A / length, p.B / length, p.C / length};
      const double d = p.D / length;
      const double out = Dot(n, eye) + d;
      const double centre[3] = {eye[0] - n[0] * out, eye[1] - n[1] * out, eye[2] - n[2] * out};
      // Two directions along the plane.
      const int least = std::fabs(n[0]) <= std::fabs(n[1]) && std::fabs(n[0]) <= std::fabs(n[2]) ? 0
                        : std::fabs(n[1]) <= std::fabs(n[2])                                     ? 1
                                                                                                 : 2;
      double axis[3] = {0, 0, 0};
      axis[least] = 1;
      double u[3] = {n[1] * axis[2] - n[2] * axis[1], n[2] * axis[0] - n[0] * axis[2], n[0] * axis[1] - n[1] * axis[0]};
      const double ul = std::sqrt(Dot(u, u));
      for (double& c : u) c /= ul;
      const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
      if (FSectionLit)
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, cap);
      else
        glColor4fv(cap);
      glBegin(GL_QUADS);
      glNormal3d(-n[0], -n[1], -n[2]);  // towards the half cut away, where it is seen from
      for (const auto& [a, b] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}})
        glVertex3d(centre[0] + half * (a * u[0] + b * v[0]), centre[1] + half * (a * u[1] + b * v[1]),
                   centre[2] + half * (a * u[2] + b * v[2]));
      glEnd();
    }
    glColor4fv(current);
  }
  glDisable(GL_STENCIL_TEST);
  for (std::size_t j = 0; j < count; ++j) glDisable(static_cast<GLenum>(GL_CLIP_PLANE0 + j));
}

void TOstrel::EndSectionFrame() {
  if (FSectionTarget && FSectionTarget->Bound()) FSectionTarget->CopyOut();
}

// --- The drag and the keys ---------------------------------------------------

bool TOstrel::SceneToWindow(const double (&Point)[3], double& WX, double& WY) const {
  const int width = ClientWidth(), height = ClientHeight();
  if (width <= 0 || height <= 0) return false;
  const TFrustum f = ProjectionFrustum(*this, width, height);
  double e[3];
  SceneToEye(View(), Point, e);
  double nx = 0, ny = 0;
  if (f.Orthographic) {
    nx = (2 * e[0] - (f.Right + f.Left)) / (f.Right - f.Left);
    ny = (2 * e[1] - (f.Top + f.Bottom)) / (f.Top - f.Bottom);
  } else {
    if (!(e[2] < 0)) return false;
    nx = (2 * f.Near * e[0] / (f.Right - f.Left) + (f.Right + f.Left) / (f.Right - f.Left) * e[2]) / -e[2];
    ny = (2 * f.Near * e[1] / (f.Top - f.Bottom) + (f.Top + f.Bottom) / (f.Top - f.Bottom) * e[2]) / -e[2];
  }
  WX = (nx + 1) / 2 * width;
  WY = (1 - ny) / 2 * height;
  return std::isfinite(WX) && std::isfinite(WY);
}

bool TOstrel::SectionDragMessage(const TMessage& Message) {
  const std::int32_t x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
  TSectionDrag& drag = FSectionDrag;
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: {
      drag.Index = -1;
      if (!SectionsCut() || (Message.WParam & (MK_CONTROL | MK_SHIFT)) != MK_CONTROL) return false;
      double p[3] = {FPivotX, FPivotY, FPivotZ};
      PointAt(x, y, p[0], p[1], p[2]);  // over the background: the pivot
      // The plane nearest the point.
      double best = -1;
      for (std::size_t i = 0; i < FSections.size(); ++i) {
        const TSectionPlane& s = FSections[i];
        const double l = std::sqrt(s.A * s.A + s.B * s.B + s.C * s.C);
        const double distance = std::fabs((s.A * p[0] + s.B * p[1] + s.C * p[2] + s.D) / l);
        if (best < 0 || distance < best) {
          best = distance;
          drag.Index = static_cast<int>(i);
        }
      }
      const TSectionPlane& s = FSections[static_cast<std::size_t>(drag.Index)];
      drag.Length = std::sqrt(s.A * s.A + s.B * s.B + s.C * s.C);
      for (int k = 0; k < 3; ++k) drag.Normal[k] = (&s.A)[k] / drag.Length;
      drag.Offset = s.D;
      const double out = Dot(drag.Normal, p) + s.D / drag.Length;
      for (int k = 0; k < 3; ++k) drag.Point[k] = p[k] - drag.Normal[k] * out;
      double eye[3];
      SceneToEye(View(), drag.Point, eye);
      const int height = std::max(1, ClientHeight());
      drag.UnitsPerPixel = FOrthographic ? FOrthoScale / static_cast<double>(height)
                                         : std::max(-eye[2], 1e-9) * PerspectiveHeightPerDistance() / height;
      drag.StartX = x;
      drag.StartY = y;
      FActiveSection = drag.Index;
      return true;
    }
    case WM_MOUSEMOVE: {
      if (drag.Index < 0) return false;
      if (!(Message.WParam & MK_LBUTTON)) {
        drag.Index = -1;
        return false;
      }
      // Where the grabbed point is to be on the screen, and the eye's ray
      // through it; the plane moves to the point of its normal's line
      // nearest that ray.
      double wx = 0, wy = 0;
      if (!SceneToWindow(drag.Point, wx, wy)) return true;
      wx += x - drag.StartX;
      wy += y - drag.StartY;
      const int width = ClientWidth(), height = ClientHeight();
      const TFrustum f = ProjectionFrustum(*this, width, height);
      const double px = f.Left + wx / width * (f.Right - f.Left), py = f.Top - wy / height * (f.Top - f.Bottom);
      double origin[3] = {0, 0, 0}, ray[3] = {px, py, -f.Near};
      if (f.Orthographic) {
        origin[0] = px, origin[1] = py;
        ray[0] = ray[1] = 0, ray[2] = -1;
      }
      double p0[3], p1[3];
      SceneToEye(View(), drag.Point, p0);
      const double tip[3] = {drag.Point[0] + drag.Normal[0], drag.Point[1] + drag.Normal[1],
                             drag.Point[2] + drag.Normal[2]};
      SceneToEye(View(), tip, p1);
      const double n[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
      const double w[3] = {p0[0] - origin[0], p0[1] - origin[1], p0[2] - origin[2]};
      const double a = Dot(n, n), b = Dot(n, ray), c = Dot(ray, ray), d = Dot(n, w), e = Dot(ray, w);
      const double denominator = a * c - b * b;
      double t = 0;
      if (b * b < kLargestNormalShare * a * c)
        t = (b * e - c * d) / denominator;
      else  // the normal along the line of sight: up the screen moves it towards the eye
        t = -(y - drag.StartY) * drag.UnitsPerPixel * (n[2] > 0 ? 1 : -1);
      const double offset = drag.Offset - drag.Length * t;
      if (std::isfinite(offset)) {
        const TSectionPlane& s = FSections[static_cast<std::size_t>(drag.Index)];
        SetSectionPlane(drag.Index, s.A, s.B, s.C, offset);
      }
      return true;
    }
    case WM_LBUTTONUP: {
      const bool dragging = drag.Index >= 0;
      drag.Index = -1;
      return dragging;
    }
    default: return false;
  }
}

void TOstrel::FlipActiveSectionPlane() {
  if (FSections.empty()) return;
  if (FActiveSection < 0 || FActiveSection >= static_cast<int>(FSections.size()))
    FActiveSection = static_cast<int>(FSections.size()) - 1;
  FlipSectionPlane(FActiveSection);
}
