// Framing and the projection's settings: the scene's bounds and the view
// that frames them, the pivot, zoom to the cursor, the field of view and
// the clip planes.
#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Ostrel.h"
#include "form/OstrelSum.h"
#include "form/OstrelWords.h"

namespace {

// The share of the narrower field of view a framed scene spans.
constexpr double kFramedShare = 0.9;
// Automatic planes: a little room around the sphere, and the nearest the
// near plane comes to the eye as a share of the far plane's distance (the
// 16-bit depth buffer's resolution falls with the ratio of the two).
constexpr double kPlaneMargin = 1.01;
constexpr double kLeastNearShare = 1.0 / 1000;

double Radians(double degrees) { return degrees * (M_PI / 180.0); }

// Whether a value can be a camera field: finite as a float.
bool FitsFloat(double value) { return std::isfinite(static_cast<float>(value)); }

}  // namespace

void TOstrel::SceneToEye(const TOstrelView& View, const double (&Point)[3], double (&Eye)[3]) const {
  // RenderFrame's matrix: gluLookAt's move back by R, the pan, the turn
  // about y, the turn about x, the pivot to the origin.
  const double x = Point[0] - View.PivotX, y = Point[1] - View.PivotY, z = Point[2] - View.PivotZ;
  const double ct = std::cos(Radians(View.Theta)), st = std::sin(Radians(View.Theta));
  const double y1 = y * ct - z * st, z1 = y * st + z * ct;
  const double cp = std::cos(Radians(View.Phi)), sp = std::sin(Radians(View.Phi));
  const double x2 = x * cp + z1 * sp, z2 = -x * sp + z1 * cp;
  Eye[0] = x2 + View.X;
  Eye[1] = y1 + View.Y;
  Eye[2] = z2 - View.R;
}

void TOstrel::SetSceneBounds(double CX, double CY, double CZ, double Radius) {
  const bool usable =
      Radius > 0 && std::isfinite(Radius) && std::isfinite(CX) && std::isfinite(CY) && std::isfinite(CZ);
  FSceneBounds = usable ? TOstrelSphere{CX, CY, CZ, Radius} : TOstrelSphere{};
  if (FAutoClipPlanes) RenderFrame();
}

bool TOstrel::FitView() {
  if (!(FSceneBounds.Radius > 0)) return false;
  TOstrelView view = View();
  const TFrustum f = ProjectionFrustum(*this, ClientWidth(), ClientHeight());
  const double narrower = std::min(f.Right, f.Top) / f.Near;
  const double distance = FSceneBounds.Radius / std::sin(std::atan(kFramedShare * narrower));
  // The centre turned as the camera turns it, before the pan and distance.
  TOstrelView turned = view;
  turned.X = turned.Y = turned.R = 0;
  // A centre the pivot holds, as far as a float holds it, is the pivot: the
  // centre's digits beyond a float's would otherwise pan by their residue.
  const auto atPivot = [](double centre, float pivot) {
    return static_cast<float>(centre) == pivot ? static_cast<double>(pivot) : centre;
  };
  double centre[3] = {atPivot(FSceneBounds.X, view.PivotX), atPivot(FSceneBounds.Y, view.PivotY),
                      atPivot(FSceneBounds.Z, view.PivotZ)},
         eye[3];
  SceneToEye(turned, centre, eye);
  // 0 - e, not -e: a centred scene's pan is 0, not -0 ("x=-0" in its text).
  view.X = static_cast<float>(0.0 - eye[0]);
  view.Y = static_cast<float>(0.0 - eye[1]);
  view.R = static_cast<float>(distance + eye[2]);
  // A pivot so far behind the scene that no positive distance frames it:
  // the scene's centre becomes the pivot.
  if (!(view.R >= FLT_MIN) || !FitsFloat(view.R) || !FitsFloat(view.X) || !FitsFloat(view.Y)) {
    view.PivotX = static_cast<float>(FSceneBounds.X);
    view.PivotY = static_cast<float>(FSceneBounds.Y);
    view.PivotZ = static_cast<float>(FSceneBounds.Z);
    view.X = view.Y = 0;
    view.R = static_cast<float>(distance);
    if (!(view.R >= FLT_MIN) || !FitsFloat(view.R)) return false;
  }
  ApplyView(view);
  return true;
}

void TOstrel::SetPivot(double X, double Y, double Z) {
  FPivotX = static_cast<float>(X);
  FPivotY = static_cast<float>(Y);
  FPivotZ = static_cast<float>(Z);
  RenderFrame();
}

bool TOstrel::MovePivotKeepingPicture(double X, double Y, double Z) {
  TOstrelView view = View();
  const float px = static_cast<float>(X), py = static_cast<float>(Y), pz = static_cast<float>(Z);
  if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(pz)) return false;
  // The new pivot's offset from the old one, turned: the pan and the
  // distance take it up, so every scene point keeps its eye position.
  TOstrelView turned = view;
  turned.X = turned.Y = turned.R = 0;
  double point[3] = {px, py, pz}, offset[3];
  SceneToEye(turned, point, offset);
  const double r = view.R - offset[2];
  if (!(r >= FLT_MIN) || !FitsFloat(r)) return false;  // not in front of the camera
  view.X = static_cast<float>(view.X + offset[0]);
  view.Y = static_cast<float>(view.Y + offset[1]);
  view.R = static_cast<float>(r);
  view.PivotX = px;
  view.PivotY = py;
  view.PivotZ = pz;
  ApplyView(view);
  return true;
}

void TOstrel::PivotAtPointer(LPARAM position) {
  double x = 0, y = 0, z = 0;
  if (PointAt(GET_X_LPARAM(position), GET_Y_LPARAM(position), x, y, z))
    MovePivotKeepingPicture(x, y, z);
  else
    FitView();
}

void TOstrel::WheelToCursor(WPARAM keys, LPARAM position) {
  if (GET_WHEEL_DELTA_WPARAM(keys) == 0) return;  // no direction to step in
  double point[3] = {0, 0, 0}, before[3] = {0, 0, 0};
  const bool anchored = PointAt(GET_X_LPARAM(position), GET_Y_LPARAM(position), point[0], point[1], point[2]);
  if (anchored) SceneToEye(View(), point, before);
  const float r = FCameraR;
  MouseWheel(keys, false);
  if (anchored && FCameraR != r) {
    // The point's eye position scaled about the eye keeps its direction,
    // and so its pixel: the pan takes up what the distance does not.
    const double z = before[2] - (FCameraR - static_cast<double>(r));
    const double scale = z / before[2];
    const double panX = Sum(FCameraX, FDragX), panY = Sum(FCameraY, FDragY);
    const double x = before[0] * scale - (before[0] - panX);
    const double y = before[1] * scale - (before[1] - panY);
    if (FitsFloat(x - FDragX) && FitsFloat(y - FDragY)) {
      FCameraX = static_cast<float>(x - FDragX);
      FCameraY = static_cast<float>(y - FDragY);
    }
  }
  if (ShowInfo) ShowCameraInCaption();
  RenderFrame();
}

void TOstrel::FrameSceneKey() {
  if (!FitView())
    ShowCaptionNotice(Lang("Scena nie podała swoich granic: nie ma czego wykadrować",
                           "The scene has given no bounds: there is nothing to frame"));
}

void TOstrel::SetFieldOfView(double Value) {
  if (!(Value > 0 && Value < 180)) return;
  FFieldOfView = Value;
  LoadProjection();
  RenderFrame();
}

double HorizontalFieldOfView(double VerticalDegrees, int Width, int Height) {
  if (!(VerticalDegrees > 0 && VerticalDegrees < 180)) return std::nan("");
  const double aspect = Width > 0 && Height > 0 ? static_cast<double>(Width) / Height : 1.0;
  return 2 * std::atan(std::tan(Radians(VerticalDegrees) / 2) * aspect) * (180.0 / M_PI);
}

double TOstrel::VerticalFieldOfView() const {
  const TFrustum f = ProjectionFrustum(*this, ClientWidth(), ClientHeight());
  return 2 * std::atan(f.Top / f.Near) * (180.0 / M_PI);
}

void TOstrel::SetVerticalFieldOfView(double Degrees) {
  const double horizontal = HorizontalFieldOfView(Degrees, ClientWidth(), ClientHeight());
  if (horizontal > 0 && horizontal < 180) SetFieldOfView(horizontal);
}

void TOstrel::SetNearPlane(double Value) {
  if (!(Value > 0 && Value < FFarPlane)) return;
  FNearPlane = Value;
  LoadProjection();
  RenderFrame();
}

void TOstrel::SetFarPlane(double Value) {
  if (!(Value > FNearPlane && std::isfinite(Value))) return;
  FFarPlane = Value;
  LoadProjection();
  RenderFrame();
}

void TOstrel::SetAutoClipPlanes(bool Value) {
  FAutoClipPlanes = Value;
  LoadProjection();
  RenderFrame();
}

void TOstrel::ClipPlanes(double& Near, double& Far) const {
  Near = FNearPlane;
  Far = FFarPlane;
  if (!FAutoClipPlanes || !(FSceneBounds.Radius > 0)) return;
  double centre[3] = {FSceneBounds.X, FSceneBounds.Y, FSceneBounds.Z}, eye[3];
  SceneToEye(View(), centre, eye);
  // The sphere spans these distances along the line of sight.
  const double farthest = (-eye[2] + FSceneBounds.Radius) * kPlaneMargin;
  if (!(farthest > 0) || !std::isfinite(farthest)) return;  // all behind the eye
  Far = farthest;
  Near = std::max((-eye[2] - FSceneBounds.Radius) / kPlaneMargin, farthest * kLeastNearShare);
}

void TOstrel::LoadProjection() {
  if (!HasRenderingContext()) return;
  const TFrustum f = ProjectionFrustum(*this, ClientWidth(), ClientHeight());
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(f.Left, f.Right, f.Bottom, f.Top, f.Near, f.Far);
  glMatrixMode(GL_MODELVIEW);
}
