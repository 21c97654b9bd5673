// The orthographic projection: the switch that keeps the pivot's size on
// the screen, the scale the wheel changes, zoom to the cursor in it, and
// the right drag that keeps the point under the pointer under it.
#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Ostrel.h"
#include "form/OstrelSum.h"
#include "views/OstrelProjection.h"

namespace {

// Whether a value can be a camera field: finite as a float.
bool FitsFloat(double value) { return std::isfinite(static_cast<float>(value)); }

}  // namespace

TFrustum PerspectiveFrustum(const TOstrel& Form, int Width, int Height) {
  // An empty client area (a minimised window) has no aspect ratio; it keeps
  // that of a square so the matrix stays finite until the next real size.
  const float aspect = Width > 0 && Height > 0 ? static_cast<float>(static_cast<double>(Height) / Width) : 1.0f;
  double nearPlane = 0, farPlane = 0;
  Form.ClipPlanes(nearPlane, farPlane);
  // An orthographic box's automatic planes may reach behind the eye; the
  // angle's ratios are measured at the set planes then.
  if (!(nearPlane > 0)) {
    nearPlane = Form.NearPlane();
    farPlane = Form.FarPlane();
  }
  // The default angle's edges are exactly +-0.1 at 0.3, and in proportion
  // at any other near distance.
  const double fov = Form.FieldOfView();
  const double half =
      fov == kOstrelDefaultFieldOfView ? 0.1 * (nearPlane / 0.3) : nearPlane * std::tan(fov * (M_PI / 360.0));
  return {-half, half, -half * aspect, half * aspect, nearPlane, farPlane};
}

TFrustum ProjectionFrustum(const TOstrel& Form, int Width, int Height) {
  if (!Form.Orthographic()) return PerspectiveFrustum(Form, Width, Height);
  const double aspect = Width > 0 && Height > 0 ? static_cast<double>(Height) / Width : 1.0;
  double nearPlane = 0, farPlane = 0;
  Form.ClipPlanes(nearPlane, farPlane);
  const double top = Form.OrthographicScale() / 2.0;
  TFrustum f{-top / aspect, top / aspect, -top, top, nearPlane, farPlane};
  f.Orthographic = true;
  return f;
}

void MultiplyFrustum(const TFrustum& Frustum) {
  if (Frustum.Orthographic)
    glOrtho(Frustum.Left, Frustum.Right, Frustum.Bottom, Frustum.Top, Frustum.Near, Frustum.Far);
  else
    glFrustum(Frustum.Left, Frustum.Right, Frustum.Bottom, Frustum.Top, Frustum.Near, Frustum.Far);
}

double TOstrel::PerspectiveHeightPerDistance() const {
  const TFrustum f = PerspectiveFrustum(*this, ClientWidth(), ClientHeight());
  return 2 * f.Top / f.Near;
}

void TOstrel::SetOrthographic(bool Value) {
  if (Value == FOrthographic) return;
  if (Value) {
    const double scale = FCameraR * PerspectiveHeightPerDistance();
    if (!(scale >= FLT_MIN) || !FitsFloat(scale)) return;
    FOrthoScale = static_cast<float>(scale);
  } else {
    const double distance = FOrthoScale / PerspectiveHeightPerDistance();
    if (distance >= FLT_MIN && FitsFloat(distance)) FCameraR = static_cast<float>(distance);
  }
  FOrthographic = Value;
  LoadProjection();
  if (ShowInfo) ShowCameraInCaption();
  RenderFrame();
}

void TOstrel::SetOrthographicScale(double Value) {
  if (!FOrthographic || !(Value >= FLT_MIN) || !FitsFloat(Value)) return;
  FOrthoScale = static_cast<float>(Value);
  LoadProjection();
  RenderFrame();
}

void TOstrel::OrthographicWheel(WPARAM keys, bool anchored, LPARAM position) {
  const int width = ClientWidth(), height = ClientHeight();
  const TFrustum before = ProjectionFrustum(*this, width, height);
  const float scale = FOrthoScale;
  MouseWheel(keys, false);  // the scale, as the distance in perspective
  if (anchored && FOrthoScale != scale && width > 0 && height > 0) {
    // The pixel's centre in eye coordinates; the new scale moves it by its
    // ratio about the line of sight, and the pan takes that back.
    const double ex = before.Left + (GET_X_LPARAM(position) + 0.5) / width * (before.Right - before.Left);
    const double ey = before.Top - (GET_Y_LPARAM(position) + 0.5) / height * (before.Top - before.Bottom);
    const double ratio = static_cast<double>(FOrthoScale) / scale;
    const double x = Sum(FCameraX, FDragX) + ex * (ratio - 1);
    const double y = Sum(FCameraY, FDragY) + ey * (ratio - 1);
    if (FitsFloat(x - FDragX) && FitsFloat(y - FDragY)) {
      FCameraX = static_cast<float>(x - FDragX);
      FCameraY = static_cast<float>(y - FDragY);
    }
  }
  LoadProjection();
  if (ShowInfo) ShowCameraInCaption();
  RenderFrame();
}

void TOstrel::StartPanFollowingPointer(LPARAM position) {
  FPanUnit = 0;
  const int height = ClientHeight();
  if (height <= 0) return;
  if (FOrthographic) {
    FPanUnit = FOrthoScale / static_cast<double>(height);
    return;
  }
  // The depth of the point under the pointer; over the background, the
  // pivot's.
  double depth = FCameraR;
  double point[3] = {0, 0, 0}, eye[3] = {0, 0, 0};
  if (PointAt(GET_X_LPARAM(position), GET_Y_LPARAM(position), point[0], point[1], point[2])) {
    SceneToEye(View(), point, eye);
    if (-eye[2] > 0) depth = -eye[2];
  }
  FPanUnit = depth * PerspectiveHeightPerDistance() / height;
}
