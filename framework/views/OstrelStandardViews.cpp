// Standard views: the camera turned along an axis or the diagonal, keeping
// the pivot, the pan, the distance and the scale; the turn eased over a
// moment and ended by any input. Their keys are in the framework's key
// table (form/OstrelKeys.cpp).
#include <array>
#include <cmath>

#include "Ostrel.h"
#include "form/OstrelSum.h"

namespace {

constexpr unsigned kTurnTick = 10;  // ms between the turn's frames

// The diagonal view: (1, 1, 1) turned towards the eye by the pitch, then the
// yaw, of RenderFrame's turns.
const double kIsometricPhi = 360.0 - std::atan(1.0 / std::sqrt(2.0)) * (180.0 / M_PI);
constexpr double kIsometricTheta = 45;

struct TAngles {
  double Phi, Theta;
};

TAngles AnglesOf(TStandardView view) {
  switch (view) {
    case TStandardView::Front: return {0, 0};
    case TStandardView::Back: return {180, 0};
    case TStandardView::Left: return {90, 0};
    case TStandardView::Right: return {270, 0};
    case TStandardView::Top: return {0, 90};
    case TStandardView::Bottom: return {0, 270};
    case TStandardView::Isometric: return {kIsometricPhi, kIsometricTheta};
  }
  return {0, 0};
}

// The turn from one angle to another the short way round, in (-180, 180].
double ShortTurn(double from, double to) {
  double d = std::fmod(to - from, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

// The scene's direction towards the eye, for the camera's turns: the
// inverse of the yaw-then-pitch turn applied to the eye's +z.
std::array<double, 3> TowardsEye(double phi, double theta) {
  const double p = phi * (M_PI / 180), t = theta * (M_PI / 180);
  // Undo the yaw: (-sin phi, 0, cos phi); then the pitch.
  const double x = -std::sin(p), z1 = std::cos(p);
  return {x, z1 * std::sin(t), z1 * std::cos(t)};
}

}  // namespace

bool TOstrel::StandardViewMoving() const { return FViewTurn != nullptr; }

void TOstrel::ShowStandardView(TStandardView View) {
  const TAngles goal = AnglesOf(View);
  const double phi = Sum(FCameraPhi, FDragPhi), theta = Sum(FCameraTheta, FDragTheta);
  FDragPhi = FDragTheta = 0;
  FSpeedPhi = FSpeedTheta = 0;
  if (FRotationTimer) FRotationTimer->SetEnabled(false);
  auto turn = std::make_unique<TViewTurn>();
  turn->FromPhi = phi;
  turn->FromTheta = theta;
  turn->ByPhi = ShortTurn(phi, goal.Phi);
  turn->ByTheta = ShortTurn(theta, goal.Theta);
  turn->ToPhi = static_cast<float>(goal.Phi);
  turn->ToTheta = static_cast<float>(goal.Theta);
  FViewTurn = std::move(turn);
  if (StandardViewMilliseconds <= 0) {
    FinishViewTurn();
    return;
  }
  if (!FViewTurnTimer) {
    FViewTurnTimer = new TTimer(this);
    FViewTurnTimer->SetInterval(kTurnTick);
    FViewTurnTimer->OnTimer = [this](TObject*) { ViewTurnTick(); };
  }
  FViewTurnTimer->SetEnabled(true);
}

void TOstrel::ViewTurnTick() {
  if (!FViewTurn) {
    FViewTurnTimer->SetEnabled(false);
    return;
  }
  FViewTurn->Elapsed += static_cast<int>(FViewTurnTimer->Interval());
  if (FViewTurn->Elapsed >= StandardViewMilliseconds) {
    FinishViewTurn();
    return;
  }
  // Slow at both ends: 3t^2 - 2t^3.
  const double t = static_cast<double>(FViewTurn->Elapsed) / StandardViewMilliseconds;
  const double s = t * t * (3 - 2 * t);
  FCameraPhi = static_cast<float>(FViewTurn->FromPhi + FViewTurn->ByPhi * s);
  FCameraTheta = static_cast<float>(FViewTurn->FromTheta + FViewTurn->ByTheta * s);
  if (ShowInfo) ShowCameraInCaption();
  RenderFrame();
}

void TOstrel::FinishViewTurn() {
  if (!FViewTurn) return;
  FCameraPhi = FViewTurn->ToPhi;
  FCameraTheta = FViewTurn->ToTheta;
  FViewTurn.reset();
  if (FViewTurnTimer) FViewTurnTimer->SetEnabled(false);
  if (ShowInfo) ShowCameraInCaption();
  RenderFrame();
}

TStandardView TOstrel::SnapToNearestStandardView() {
  const std::array<double, 3> eye = TowardsEye(Sum(FCameraPhi, FDragPhi), Sum(FCameraTheta, FDragTheta));
  struct TAxis {
    TStandardView View;
    int Index;
    double Sign;
  };
  // Each view's direction towards the eye.
  const TAxis axes[] = {{TStandardView::Front, 2, 1}, {TStandardView::Back, 2, -1}, {TStandardView::Left, 0, -1},
                        {TStandardView::Right, 0, 1}, {TStandardView::Top, 1, 1},   {TStandardView::Bottom, 1, -1}};
  TAxis best = axes[0];
  double nearest = -2;
  for (const TAxis& axis : axes) {
    const double along = eye[static_cast<std::size_t>(axis.Index)] * axis.Sign;
    if (along > nearest) {
      nearest = along;
      best = axis;
    }
  }
  ShowStandardView(best.View);
  return best.View;
}
