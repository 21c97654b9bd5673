// The orthographic projection on a real context: the switch keeps the
// pivot's size, the view text carries it only when used, the wheel scales,
// zoom to the cursor and the pointer-following pan keep their point on its
// pixel, FitView and the automatic planes, picking, pictures in tiles,
// snapshots and the overlay's labels.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "OstrelTestForm.h"
#include "OstrelTesting.h"
#include "SphereViewer.h"
#include "Unit1.h"
#include "ViewSupport.h"
#include "pictures/OstrelTiles.h"
#include "pictures/SnapshotView.h"

namespace {

struct TMatrices {
  GLdouble ModelView[16], Projection[16];
  GLint Viewport[4];
};
TMatrices Matrices() {
  TMatrices m{};
  glGetDoublev(GL_MODELVIEW_MATRIX, m.ModelView);
  glGetDoublev(GL_PROJECTION_MATRIX, m.Projection);
  glGetIntegerv(GL_VIEWPORT, m.Viewport);
  return m;
}

// A scene point's window position (x right, y up) in the last frame drawn.
std::array<double, 2> WindowPoint(const std::array<double, 3>& p) {
  const TMatrices m = Matrices();
  double x = 0, y = 0, z = 0;
  gluProject(p[0], p[1], p[2], m.ModelView, m.Projection, m.Viewport, &x, &y, &z);
  return {x, y};
}

// How many pixels a scene unit across the line of sight at the pivot spans
// in the last frame: the camera's right axis is the model-view's first row.
double PixelsPerUnitAtPivot(const TOstrel& form) {
  const TMatrices m = Matrices();
  const std::array<double, 3> pivot{form.PivotX(), form.PivotY(), form.PivotZ()};
  const std::array<double, 3> right{pivot[0] + m.ModelView[0], pivot[1] + m.ModelView[4], pivot[2] + m.ModelView[8]};
  const std::array<double, 2> a = WindowPoint(pivot), b = WindowPoint(right);
  return std::hypot(b[0] - a[0], b[1] - a[1]);
}

TEST(Orthographic, SwitchingKeepsThePivotsSizeAndBackAgain) {
  struct TCase {
    const char* Name;
    double FieldOfView;
    TOstrelView View;
  };
  const TCase cases[] = {
      {"default", kOstrelDefaultFieldOfView, {10, 0, 0, 0, 0}},
      {"turned and panned", kOstrelDefaultFieldOfView, {4, 35, -20, 0.5f, -0.3f}},
      {"wide angle, a pivot", 90, {25, 200, 70, -1, 2, 1, -2, 0.5f}},
      {"narrow angle, close", 10, {0.7f, 10, 10, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto form = MakeForm<TViewForm>();
    form->SetFieldOfView(c.FieldOfView);
    TOstrelView view = c.View;
    view.FieldOfView = c.FieldOfView;
    form->ApplyView(view);
    form->CaptureFrame();
    const double perspective = PixelsPerUnitAtPivot(*form);
    std::array<GLdouble, 16> before{};
    glGetDoublev(GL_PROJECTION_MATRIX, before.data());
    form->SetOrthographic(true);
    EXPECT_TRUE(form->Orthographic());
    EXPECT_EQ(form->View().R, view.R);  // the camera stays where it is
    EXPECT_GT(form->OrthographicScale(), 0);
    form->CaptureFrame();
    EXPECT_NEAR(PixelsPerUnitAtPivot(*form) / perspective, 1, 0.01);
    // Parallel: the same size at any depth.
    const TMatrices m = Matrices();
    EXPECT_EQ(m.Projection[11], 0);
    form->SetOrthographic(false);
    EXPECT_FALSE(form->Orthographic());
    EXPECT_EQ(form->OrthographicScale(), 0);
    EXPECT_NEAR(form->View().R / view.R, 1, 1e-6);
    form->CaptureFrame();
    EXPECT_NEAR(PixelsPerUnitAtPivot(*form) / perspective, 1, 0.01);
    std::array<GLdouble, 16> after{};
    glGetDoublev(GL_PROJECTION_MATRIX, after.data());
    EXPECT_EQ(before, after);
  }
}

TEST(Orthographic, ViewTextCarriesItOnlyWhenUsedAndRoundTrips) {
  // A perspective view's text is what it always was.
  EXPECT_EQ(TOstrelView{}.ToText(), "ostrel-view/1 r=10 phi=0 theta=0 x=0 y=0");
  TOstrelView ortho{3, 10, 20, 0.5f, 0.25f};
  ortho.Orthographic = true;
  ortho.Scale = 2.7182817f;
  EXPECT_EQ(ortho.ToText(), "ostrel-view/1 r=3 phi=10 theta=20 x=0.5 y=0.25 ortho=1 scale=2.7182817");
  TOstrelView read;
  std::string reason;
  ASSERT_TRUE(TOstrelView::FromText(ortho.ToText(), read, reason)) << reason;
  EXPECT_EQ(read, ortho);
  ASSERT_TRUE(TOstrelView::FromText("ostrel-view/1 r=3 phi=0 theta=0 x=0 y=0 ortho=0", read, reason)) << reason;
  EXPECT_FALSE(read.Orthographic);
  const char* refused[] = {
      "ostrel-view/1 r=3 phi=0 theta=0 x=0 y=0 ortho=1",
      "ostrel-view/1 r=3 phi=0 theta=0 x=0 y=0 ortho=2 scale=1",
      "ostrel-view/1 r=3 phi=0 theta=0 x=0 y=0 ortho=yes scale=1",
      "ostrel-view/1 r=3 phi=0 theta=0 x=0 y=0 scale=1",
      "ostrel-view/1 r=3 phi=0 theta=0 x=0 y=0 ortho=1 scale=0",
      "ostrel-view/1 r=3 phi=0 theta=0 x=0 y=0 ortho=1 scale=-2",
      "ostrel-view/1 r=3 phi=0 theta=0 x=0 y=0 ortho=1 scale=inf",
      "ostrel-view/1 r=3 phi=0 theta=0 x=0 y=0 ortho=1 ortho=1 scale=1",
  };
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    TOstrelView untouched;
    untouched.R = 42;
    reason.clear();
    EXPECT_FALSE(TOstrelView::FromText(text, untouched, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(untouched.R, 42);
  }
  // A viewer's view: applied and read back, the projection with it.
  auto form = MakeForm<TViewForm>();
  EXPECT_EQ(form->View().ToText(), "ostrel-view/1 r=10 phi=0 theta=0 x=0 y=0");
  ASSERT_TRUE(form->ApplyView(ortho));
  EXPECT_TRUE(form->Orthographic());
  EXPECT_EQ(form->View(), ortho);
  ASSERT_TRUE(form->ApplyView(TOstrelView{}));
  EXPECT_FALSE(form->Orthographic());
  EXPECT_EQ(form->View(), TOstrelView{});
}

// A tilted plane over the whole window, for points under the pointer.
void Slope() {
  glDisable(GL_LIGHTING);
  glBegin(GL_QUADS);
  glVertex3f(-40, -40, -5), glVertex3f(40, -40, -5), glVertex3f(40, 40, 3), glVertex3f(-40, 40, 3);
  glEnd();
  glEnable(GL_LIGHTING);
}

TOstrelView OrthoView(float r, float phi, float theta, float x, float y, float scale) {
  TOstrelView view{r, phi, theta, x, y};
  view.Orthographic = true;
  view.Scale = scale;
  return view;
}

TEST(Orthographic, TheWheelScalesAndZoomToCursorKeepsThePixel) {
  auto form = MakeForm();
  form->Scene = Slope;
  form->ZoomToCursor = true;
  struct TCase {
    int X, Y, Notches;
  };
  const TCase cases[] = {{30, 20, 1}, {130, 100, -1}, {80, 60, 3}, {10, 110, -4}, {159, 0, 6}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y << ": " << c.Notches);
    form->ApplyView(OrthoView(8, 20, 10, 0.3f, -0.2f, 6));
    std::array<double, 3> point{};
    ASSERT_TRUE(form->PointAt(c.X, c.Y, point[0], point[1], point[2]));
    float scale = form->OrthographicScale();
    for (int n = 0; n < std::abs(c.Notches); ++n) {
      const int delta = c.Notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA;
      form->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(c.X, c.Y));
      scale = static_cast<float>(((c.Notches > 0 ? 1 : -1) / 10.0 + 1) * scale);
      EXPECT_EQ(form->OrthographicScale(), scale);  // the scale, by the distance's step
      EXPECT_EQ(form->View().R, 8);                 // not the distance
      form->CaptureFrame();
      const std::array<double, 2> at = WindowPoint(point);
      EXPECT_NEAR(at[0], c.X + 0.5, 0.5);
      EXPECT_NEAR(at[1], kFormHeight - c.Y - 0.5, 0.5);
    }
  }
  // Without ZoomToCursor the picture scales about its middle.
  form->ZoomToCursor = false;
  form->ApplyView(OrthoView(8, 20, 10, 0.3f, -0.2f, 6));
  form->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(10, 10));
  EXPECT_EQ(form->View().X, 0.3f);
  EXPECT_EQ(form->View().Y, -0.2f);
  EXPECT_EQ(form->OrthographicScale(), static_cast<float>(1.1 * 6.0f));
}

TEST(Orthographic, APanFollowingThePointerKeepsItsPointUnderItInBothProjections) {
  struct TCase {
    const char* Name;
    bool Ortho;
    int X, Y, DX, DY;
  };
  const TCase cases[] = {{"perspective", false, 40, 30, 50, 20},
                         {"perspective, far corner", false, 150, 110, -90, -70},
                         {"orthographic", true, 40, 30, 50, 20},
                         {"orthographic, back", true, 120, 20, -70, 60}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto form = MakeForm();
    form->Scene = Slope;
    form->PanFollowsPointer = true;
    form->ApplyView({8, 20, 10, 0.3f, -0.2f});
    form->SetOrthographic(c.Ortho);
    std::array<double, 3> point{};
    ASSERT_TRUE(form->PointAt(c.X, c.Y, point[0], point[1], point[2]));
    form->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(c.X, c.Y));
    for (int step = 1; step <= 4; ++step) {
      const int x = c.X + c.DX * step / 4, y = c.Y + c.DY * step / 4;
      form->Perform(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(x, y));
      form->CaptureFrame();
      const std::array<double, 2> at = WindowPoint(point);
      EXPECT_NEAR(at[0], x + 0.5, 0.5);
      EXPECT_NEAR(at[1], kFormHeight - y - 0.5, 0.5);
    }
    form->Perform(WM_RBUTTONUP, 0, MAKELPARAM(c.X + c.DX, c.Y + c.DY));
    form->CaptureFrame();
    const std::array<double, 2> at = WindowPoint(point);
    EXPECT_NEAR(at[0], c.X + c.DX + 0.5, 0.5);
  }
  // Off, a drag pans one unit per 75 pixels in orthographic too.
  auto form = MakeForm();
  form->ApplyView(OrthoView(8, 0, 0, 0, 0, 3));
  form->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
  form->Perform(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(85, 160));
  form->Perform(WM_RBUTTONUP, 0, MAKELPARAM(85, 160));
  EXPECT_EQ(form->View().X, static_cast<float>(75 / 75.0));
  EXPECT_EQ(form->View().Y, static_cast<float>(-150 / 75.0));
}

TEST(Orthographic, FitViewFitsTheBoundsAtAnyAspect) {
  TViewerHost host;
  struct TCase {
    int Width, Height;
    TOstrelView Start;
  };
  const TCase cases[] = {{300, 90, OrthoView(10, 0, 0, 0, 0, 1)},
                         {200, 200, OrthoView(3, 40, -25, 1, 2, 50)},
                         {90, 270, OrthoView(50, 200, 70, -3, 0.5f, 0.01f)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
    TTestViewer viewer = host.Create<TSphereViewer>(c.Width, c.Height);
    TOstrel& form = *viewer.Form();
    form.ApplyView(c.Start);
    ASSERT_TRUE(form.FitView());
    EXPECT_TRUE(form.Orthographic());
    const std::array<int, 4> box = LitBox(viewer.Capture().Image);
    EXPECT_GT(box[0], 0);
    EXPECT_GT(box[1], 0);
    EXPECT_LT(box[2], c.Width - 1);
    EXPECT_LT(box[3], c.Height - 1);
    const int narrower = std::min(c.Width, c.Height);
    const int across = c.Width < c.Height ? box[2] - box[0] + 1 : box[3] - box[1] + 1;
    EXPECT_NEAR(across, 0.9 * narrower, 2);
    EXPECT_NEAR((box[0] + box[2]) / 2.0, (c.Width - 1) / 2.0, 1.5);
    EXPECT_NEAR((box[1] + box[3]) / 2.0, (c.Height - 1) / 2.0, 1.5);
    viewer.Form()->Release();
    host.ProcessMessages();
  }
}

TEST(Orthographic, AutomaticPlanesKeepTheBoundsAtAnyScaleAndAnyDistance) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TSphereViewer>(200, 150);
  TOstrel& form = *viewer.Form();
  form.SetAutoClipPlanes(true);
  // The camera inside the sphere, and far beyond the fixed far plane.
  for (const float r : {0.5f, 10.0f, 400.0f}) {
    SCOPED_TRACE(r);
    form.ApplyView(OrthoView(r, 20, 10, 0, 0, 1));
    form.FitView();
    TOstrelView view = form.View();
    view.R = r;
    form.ApplyView(view);
    double nearPlane = 0, farPlane = 0;
    form.ClipPlanes(nearPlane, farPlane);
    EXPECT_LT(nearPlane, farPlane);
    // The whole disc, filling 90 % of the height: nothing cut by a plane.
    const TOstrelImage image = viewer.Capture().Image;
    const std::array<int, 4> box = LitBox(image);
    EXPECT_NEAR(box[3] - box[1] + 1, 0.9 * 150, 2);
    EXPECT_NEAR(box[2] - box[0], box[3] - box[1], 1);
    EXPECT_GT(image.Pixel(100, 75)[0], 128);
  }
  for (int n = 0; n < 40; ++n) form.Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(100, 75));
  EXPECT_GT(viewer.Capture().Image.Pixel(100, 75)[0], 128);
  EXPECT_TRUE(form.PickAt(100, 75).Hit);
  for (int n = 0; n < 80; ++n) form.Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(100, 75));
  EXPECT_GE(LitBox(viewer.Capture().Image)[0], 0);
  EXPECT_TRUE(form.PickAt(100, 75).Hit);
}

// A square facing the camera at z = 0.75, over the whole window.
void Facing() {
  glDisable(GL_LIGHTING);
  glBegin(GL_QUADS);
  glVertex3f(-40, -40, 0.75f), glVertex3f(40, -40, 0.75f), glVertex3f(40, 40, 0.75f), glVertex3f(-40, 40, 0.75f);
  glEnd();
  glEnable(GL_LIGHTING);
}

TEST(Orthographic, PickingFindsThePointAtThePixel) {
  auto form = MakeForm();
  form->Scene = Facing;
  const float scale = 4;
  form->ApplyView(OrthoView(10, 0, 0, 0.25f, -0.5f, scale));
  const int cases[][2] = {{0, 0}, {80, 60}, {159, 119}, {13, 101}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c[0] << ", " << c[1]);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(form->PointAt(c[0], c[1], x, y, z));
    // The pixel's centre in a box 4 high and 4 x 160 / 120 wide.
    const double unit = scale / kFormHeight;
    EXPECT_NEAR(x, (c[0] + 0.5 - kFormWidth / 2.0) * unit - 0.25, 1e-4);
    EXPECT_NEAR(y, (kFormHeight / 2.0 - c[1] - 0.5) * unit + 0.5, 1e-4);
    EXPECT_NEAR(z, 0.75, 1e-4);
    const TPickHit hit = form->PickAt(c[0], c[1]);
    EXPECT_TRUE(hit.Hit);
    EXPECT_NEAR(hit.Z, 0.75, 1e-4);
  }
}

TEST(Orthographic, PicturesInTilesAndSupersampledEqualTheWindow) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TForm1>(320, 240);
  TOstrel& form = *viewer.Form();
  form.ApplyView(OrthoView(10, 30, 20, 0.5f, 0.2f, 5));
  const TFrameResult single = viewer.Capture();
  ASSERT_TRUE(single) << single.Result.Message;
  std::string reason;
  const TOstrelImage tiled = CapturePicture(form, 320, 240, 1, {64, 32, true, 0}, &reason);
  ASSERT_FALSE(tiled.Empty()) << reason;
  const TImageDifference d = DifferenceOf(tiled, single.Image, 2);
  EXPECT_LE(d.Differing, d.Total / 1000);
  // Supersampled, the same picture smoothed: alike where it is flat.
  const TOstrelImage smooth = form.CaptureFrame(320, 240, 2);
  ASSERT_EQ(smooth.Width, 320);
  const TImageDifference s = DifferenceOf(smooth, single.Image, 40);
  EXPECT_LE(s.Differing, s.Total / 50);
  // A picture of another shape is the window's height at the same scale.
  const TOstrelImage wide = form.CaptureFrame(640, 240);
  ASSERT_EQ(wide.Width, 640);
  for (int x = 0; x < 320; x += 7) {
    const auto* a = wide.Pixel(x + 160, 120);
    const auto* b = single.Image.Pixel(x, 120);
    EXPECT_NEAR(a[1], b[1], 3) << x;
  }
}

TEST(Orthographic, ASnapshotsViewRestoresIt) {
  auto form = MakeForm<TViewForm>();
  const TOstrelView view = OrthoView(6, 15, -10, 0.1f, 0.2f, 3.5f);
  form->ApplyView(view);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("ostrel-ortho-" + std::to_string(getpid()) + ".png")).string();
  std::string reason;
  ASSERT_TRUE(form->SaveSnapshot(path, &reason)) << reason;
  TOstrelView read;
  ASSERT_TRUE(ReadSnapshotView(path, read, reason)) << reason;
  std::filesystem::remove(path);
  EXPECT_EQ(read, view);
  form->ApplyView(TOstrelView{});
  ASSERT_TRUE(form->ApplyView(read));
  EXPECT_TRUE(form->Orthographic());
  EXPECT_EQ(form->OrthographicScale(), 3.5f);
}

// The overlay's labels: a point behind the eye is between the planes of
// an orthographic box, and is labelled where it is drawn.
class TLabelForm : public TTestForm {
 public:
  using TTestForm::TTestForm;
  void DrawOverlay(TOverlay& Overlay) override { Drawn = Overlay.Text3D(Point[0], Point[1], Point[2], "P"); }
  std::array<double, 3> Point{0, 0, 0};
  bool Drawn = false;
};

TEST(Orthographic, LabelsStandWhereThePointIsDrawn) {
  auto form = MakeForm<TLabelForm>();
  form->SetSceneBounds(0, 0, 0, 20);
  form->SetAutoClipPlanes(true);
  form->ApplyView(OrthoView(10, 0, 0, 0, 0, 8));
  struct TCase {
    const char* Name;
    std::array<double, 3> Point;
    bool Shown;
  };
  const TCase cases[] = {{"the origin", {0, 0, 0}, true},
                         {"behind the eye, inside the box", {1, 1, 15}, true},
                         {"beyond the far plane", {0, 0, -40}, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    form->Point = c.Point;
    form->CaptureFrame();
    EXPECT_EQ(form->Drawn, c.Shown);
  }
}

TEST(Orthographic, UnusedChangesNoFrame) {
  // A viewer that switched there and back draws its frame as before.
  TViewerHost host;
  TTestViewer viewer = host.Create<TForm1>(200, 150);
  const TOstrelImage before = viewer.Capture().Image;
  TOstrel& form = *viewer.Form();
  form.SetOrthographic(true);
  EXPECT_NE(viewer.Capture().Image.Pixels, before.Pixels);
  form.ApplyView(form.StartView());
  EXPECT_FALSE(form.Orthographic());
  EXPECT_EQ(viewer.Capture().Image.Pixels, before.Pixels);
}

}  // namespace
