// Framing and the projection on a real context: the default projection
// bit for bit as it always was, the field of view and the planes, the view
// text's pivot and angle, FitView at several aspect ratios, the pivot, zoom
// to the cursor, the double click and Shift+Home.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "OstrelTestForm.h"
#include "OstrelTesting.h"
#include "SphereViewer.h"
#include "ViewSupport.h"

namespace {

std::array<GLdouble, 16> ProjectionMatrix() {
  std::array<GLdouble, 16> m{};
  glGetDoublev(GL_PROJECTION_MATRIX, m.data());
  return m;
}

// The projection as it has always been set for a client area.
std::array<GLdouble, 16> EarlierProjection(int width, int height) {
  // The ratio is divided in double and then rounded to float; that rounding is part of the bits
  // compared, so 333 by 777 only matches if it is done the same way. A side of 0 counts as a
  // square.
  const float aspect = width > 0 && height > 0 ? static_cast<float>(static_cast<double>(height) / width) : 1.0f;
  glMatrixMode(GL_PROJECTION);
  // Builds the matrix on top of the viewer's own and pops it after reading, so the projection
  // being compared against survives; the mode ends on modelview whatever it was before.
  glPushMatrix();
  glLoadIdentity();
  glFrustum(-0.1, 0.1, -0.1 * aspect, 0.1 * aspect, 0.3, 100);
  const std::array<GLdouble, 16> m = ProjectionMatrix();
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  return m;
}

// Compares bit patterns rather than values: 0 and -0 count as different, and a NaN would equal
// itself.
bool SameBits(const std::array<GLdouble, 16>& a, const std::array<GLdouble, 16>& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
  return true;
}

TEST(Projection, DefaultsGiveTheEarlierMatrixBitForBit) {
  TViewerHost host;
  struct TEmpty : TOstrel {
    using TOstrel::TOstrel;
    void DrawScene() override {}
  };
  const std::array<int, 2> sizes[] = {{160, 120}, {870, 500}, {333, 777}, {1, 1000}, {999, 1}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    TTestViewer viewer = host.Create<TEmpty>(width, height);
    TOstrel& form = *viewer.Form();
    ASSERT_TRUE(form.HasRenderingContext());
    EXPECT_EQ(form.FieldOfView(), kOstrelDefaultFieldOfView);
    EXPECT_EQ(form.NearPlane(), 0.3);
    EXPECT_EQ(form.FarPlane(), 100);
    EXPECT_FALSE(form.AutoClipPlanes());
    const TFrustum f = ProjectionFrustum(form, width, height);
    const float aspect = static_cast<float>(static_cast<double>(height) / width);
    EXPECT_EQ(f.Left, -0.1);
    EXPECT_EQ(f.Right, 0.1);
    EXPECT_EQ(f.Bottom, -0.1 * aspect);
    EXPECT_EQ(f.Top, 0.1 * aspect);
    EXPECT_EQ(f.Near, 0.3);
    EXPECT_EQ(f.Far, 100);
    EXPECT_TRUE(SameBits(ProjectionMatrix(), EarlierProjection(width, height)));
    // Another angle and back to the default: the same bits again.
    form.SetFieldOfView(60);
    // Setting the angle reaches GL at once, before a frame is drawn. Without this check, a setter
    // that did nothing would pass the next one.
    EXPECT_FALSE(SameBits(ProjectionMatrix(), EarlierProjection(width, height)));
    form.SetFieldOfView(kOstrelDefaultFieldOfView);
    EXPECT_TRUE(SameBits(ProjectionMatrix(), EarlierProjection(width, height)));
    viewer.Form()->Release();
    host.ProcessMessages();
  }
}

TEST(Projection, TheAngleAndThePlanesShapeTheFrustum) {
  auto form = MakeForm();
  struct Case {
    const char* What;
    double Fov, Near, Far;
  };
  const Case cases[] = {
      {"60 degrees", 60, 0.3, 100},
      {"a near plane at 1", kOstrelDefaultFieldOfView, 1, 100},
      {"90 degrees from 0.01 to 1000", 90, 0.01, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // A plane that would meet or cross the other is ignored, as the loops below show, so each new
    // value has to fit the one still in force: in the last case far becomes 1000 while near is
    // still 1.
    form->SetFarPlane(c.Far);
    form->SetNearPlane(c.Near);
    form->SetFieldOfView(c.Fov);
    const TFrustum f = ProjectionFrustum(*form, kFormWidth, kFormHeight);
    // The angle is the horizontal one, and c.Fov * M_PI / 360 is half of it in radians: for 90
    // degrees the tangent is 1, so Right equals Near.
    EXPECT_NEAR(f.Right / f.Near, std::tan(c.Fov * M_PI / 360), 1e-12);
    EXPECT_EQ(f.Left, -f.Right);
    EXPECT_NEAR(f.Top / f.Right, 0.75, 1e-7);
    EXPECT_EQ(f.Near, c.Near);
    EXPECT_EQ(f.Far, c.Far);
    // What GL was given, read back.
    const std::array<GLdouble, 16> m = ProjectionMatrix();
    EXPECT_NEAR(m[0], f.Near / f.Right, 1e-4 * m[0]);
    // With n and f for the planes, m[14] is -2fn / (f - n) and m[10] - 1 is -2f / (f - n), so
    // their quotient is n. For 1 and 100 both are -200 / 99, giving 1.
    EXPECT_NEAR(m[14] / (m[10] - 1), f.Near, 1e-4 * f.Near);
  }
  // Values that make no frustum are ignored.
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const TFrustum before = ProjectionFrustum(*form, kFormWidth, kFormHeight);
  for (double bad : {0.0, -5.0, 180.0, kNaN}) form->SetFieldOfView(bad);
  // The far plane is 1000 by now, from the last case, so 1000 would leave no depth and 2000 would
  // turn the planes round; the far loop tries the same against the near plane of 0.01.
  for (double bad : {0.0, -1.0, 1000.0, 2000.0, kNaN}) form->SetNearPlane(bad);
  for (double bad : {0.01, 0.001, kInfinity, kNaN}) form->SetFarPlane(bad);
  const TFrustum after = ProjectionFrustum(*form, kFormWidth, kFormHeight);
  EXPECT_EQ(after.Right, before.Right);
  EXPECT_EQ(after.Near, before.Near);
  EXPECT_EQ(after.Far, before.Far);
}

TEST(ViewText, CarriesThePivotAndTheAngleOnlyWhenTheyAreNotTheDefaults) {
  struct Case {
    TOstrelView View;
    const char* Text;
  };
  // Only two of the pivot's coordinates are set, yet the text carries all three: px, py and pz are
  // written together as soon as one isn't 0.
  TOstrelView pivoted{8, 30, 20, 0.5f, -0.25f};
  pivoted.PivotX = 0.25f;
  pivoted.PivotZ = -1.5f;
  TOstrelView wide{10, 0, 0, 0, 0};
  wide.FieldOfView = 60;
  TOstrelView both = pivoted;
  both.FieldOfView = 37.3;
  const Case cases[] = {
      {TOstrelView{10, 350, 0, 0, 0}, "ostrel-view/1 r=10 phi=350 theta=0 x=0 y=0"},
      {pivoted, "ostrel-view/1 r=8 phi=30 theta=20 x=0.5 y=-0.25 px=0.25 py=0 pz=-1.5"},
      {wide, "ostrel-view/1 r=10 phi=0 theta=0 x=0 y=0 fov=60"},
      {both, "ostrel-view/1 r=8 phi=30 theta=20 x=0.5 y=-0.25 px=0.25 py=0 pz=-1.5 fov=37.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // Both directions: the view must give exactly this text, and the text must read back as an
    // equal view, with the fields it leaves out at their defaults.
    EXPECT_EQ(c.View.ToText(), c.Text);
    TOstrelView read;
    std::string reason;
    ASSERT_TRUE(TOstrelView::FromText(c.Text, read, reason)) << reason;
    EXPECT_EQ(read, c.View);
  }
}

TEST(ViewText, RefusesAnAngleThatMakesNoProjection) {
  // 0 and 180 are outside the range themselves, as a frustum needs a half angle with a positive,
  // finite tangent. The last text is refused for its pivot: px comes twice, and py and pz are
  // missing.
  for (const char* text :
       {"ostrel-view/1 r=1 phi=0 theta=0 x=0 y=0 fov=0", "ostrel-view/1 r=1 phi=0 theta=0 x=0 y=0 fov=180",
        "ostrel-view/1 r=1 phi=0 theta=0 x=0 y=0 fov=-3", "ostrel-view/1 r=1 phi=0 theta=0 x=0 y=0 fov=wide",
        "ostrel-view/1 r=1 phi=0 theta=0 x=0 y=0 px=1 px=2"}) {
    SCOPED_TRACE(text);
    TOstrelView read;
    // A mark to find again: a refused text must leave the caller's view untouched.
    read.R = 42;
    std::string reason;
    EXPECT_FALSE(TOstrelView::FromText(text, read, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(read.R, 42);
  }
}

TEST(Framing, FitViewShowsTheWholeSphereFillingTheNarrowerSide) {
  TViewerHost host;
  struct Case {
    int Width, Height;
    TOstrelView Start;
    std::array<float, 3> Pivot;
  };
  const Case cases[] = {
      {300, 90, {10, 0, 0, 0, 0}, {0, 0, 0}},          // aspect 0.3
      {200, 200, {3, 40, -25, 1, 2}, {0, 0, 0}},       // 1, turned and panned
      {90, 270, {50, 200, 70, -3, 0.5f}, {1, 2, -1}},  // 3, a pivot off the scene
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
    TTestViewer viewer = host.Create<TSphereViewer>(c.Width, c.Height);
    TOstrel& form = *viewer.Form();
    form.ApplyView(c.Start);
    // Set after the view, because a view holds a pivot of its own. With the pivot off the scene,
    // FitView has to pan to bring the sphere to the middle.
    form.SetPivot(c.Pivot[0], c.Pivot[1], c.Pivot[2]);
    ASSERT_TRUE(form.FitView());
    EXPECT_EQ(form.View().Phi, c.Start.Phi);  // at the same angles
    EXPECT_EQ(form.View().Theta, c.Start.Theta);
    const TFrameResult frame = viewer.Capture();
    ASSERT_TRUE(frame) << frame.Result.Message;
    // The box holds the first and last lit column in 0 and 2, the first and last lit row in 1 and
    // 3. The last ones are included, hence the + 1 in the width below.
    const std::array<int, 4> box = LitBox(frame.Image);
    // Nothing cropped: a background pixel all round.
    EXPECT_GT(box[0], 0);
    EXPECT_GT(box[1], 0);
    EXPECT_LT(box[2], c.Width - 1);
    EXPECT_LT(box[3], c.Height - 1);
    const int narrower = std::min(c.Width, c.Height);
    const int across = c.Width < c.Height ? box[2] - box[0] + 1 : box[3] - box[1] + 1;
    // The sphere is measured along the narrower side: at 300 by 90 it is the height that counts,
    // and at least 72 of the 90 rows must be lit.
    EXPECT_GE(across, 0.8 * narrower);
    // In the middle.
    EXPECT_NEAR((box[0] + box[2]) / 2.0, (c.Width - 1) / 2.0, 1.5);
    EXPECT_NEAR((box[1] + box[3]) / 2.0, (c.Height - 1) / 2.0, 1.5);
    viewer.Form()->Release();
    host.ProcessMessages();
  }
}

TEST(Framing, FitViewPansByExactlyZeroWhereTheBoundsAreCentredOnThePivot) {
  // A molecule viewer's habit: the pivot and the bounds both at the
  // atoms' centre, which a float holds less exactly than a double.
  struct TCase {
    std::array<double, 3> Centre;
    float Phi, Theta;
  };
  const TCase cases[] = {
      {{3.7, -1.3, 2.9}, 0, 0},
      {{3.7, -1.3, 2.9}, 37, -61},
      {{0.1, 0.2, 0.3}, 180, 90},
      {{0, 0, 0}, 180, 45},  // at the origin, turned half round: not -0
  };
  auto form = MakeForm<TViewForm>();
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Centre[0] << " " << c.Phi << " " << c.Theta);
    form->ApplyView({10, c.Phi, c.Theta, 1, 2});
    form->SetPivot(c.Centre[0], c.Centre[1], c.Centre[2]);
    form->SetSceneBounds(c.Centre[0], c.Centre[1], c.Centre[2], 2);
    ASSERT_TRUE(form->FitView());
    const TOstrelView view = form->View();
    // The bits are compared because -0 equals 0 as a number but could reach the view text as -0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(view.X), 0u) << view.X;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(view.Y), 0u) << view.Y;
    EXPECT_EQ(view.ToText().find("x=0 y=0"), view.ToText().find(" x=") + 1) << view.ToText();
  }
}

TEST(Framing, AVerticalAngleAsGluPerspectiveTakesIt) {
  // gluPerspective(fovy, w / h): the horizontal angle at that shape.
  EXPECT_NEAR(HorizontalFieldOfView(90, 100, 100), 90, 1e-12);
  // The half angle's tangent is scaled by the shape: at 200 by 100, tan 30 is 0.577, twice that is
  // 1.155, and the horizontal angle comes to about 98.2 degrees, not 120.
  EXPECT_NEAR(HorizontalFieldOfView(60, 200, 100), 2 * std::atan(2 * std::tan(M_PI / 6)) * 180 / M_PI, 1e-12);
  EXPECT_NEAR(HorizontalFieldOfView(45, 0, 100), 45, 1e-12);  // no shape yet: a square
  EXPECT_LT(HorizontalFieldOfView(170, 10000, 1), 180);
  for (const double bad : {0.0, 180.0, -5.0, std::nan("")}) EXPECT_TRUE(std::isnan(HorizontalFieldOfView(bad, 4, 3)));
  // On a viewer: the frustum gluPerspective would set, at the viewer's shape.
  TViewerHost host;
  TTestViewer viewer = host.Create<TSphereViewer>(320, 200);
  TOstrel& form = *viewer.Form();
  form.SetVerticalFieldOfView(40);
  EXPECT_NEAR(form.VerticalFieldOfView(), 40, 1e-5);
  EXPECT_NEAR(form.FieldOfView(), HorizontalFieldOfView(40, 320, 200), 1e-12);
  const TFrustum f = ProjectionFrustum(form, 320, 200);
  EXPECT_NEAR(f.Top / f.Near, std::tan(20 * M_PI / 180), 1e-6);
  const double before = form.FieldOfView();
  form.SetVerticalFieldOfView(180);  // out of range: ignored
  EXPECT_EQ(form.FieldOfView(), before);
  // The default angle's vertical one at the default shape.
  form.SetFieldOfView(kOstrelDefaultFieldOfView);
  EXPECT_NEAR(form.VerticalFieldOfView(), 2 * std::atan(0.1 / 0.3 * 200 / 320) * 180 / M_PI, 1e-5);
}

TEST(Framing, WithoutBoundsFitViewAndShiftHomeChangeNothingAndSayWhy) {
  auto form = MakeForm<TViewForm>();
  Drain();
  form->ApplyView({8, 30, 20, 0.5f, -0.25f});
  const TOstrelView view = form->View();
  const std::string caption = form->Caption();
  EXPECT_FALSE(form->FitView());
  EXPECT_EQ(form->View(), view);
  EXPECT_EQ(form->Caption(), caption);
  Press(form->WindowId(), SDLK_HOME, SDL_SCANCODE_HOME, KMOD_LSHIFT);
  EXPECT_EQ(form->View(), view);
  EXPECT_EQ(form->Caption(), "Scena nie podała swoich granic: nie ma czego wykadrować");
  EXPECT_TRUE(form->OwnKeys.size() == 1 && form->OwnKeys[0] == VK_HOME);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(Framing, ShiftHomeFramesTheBoundsAndHomeStillGoesBack) {
  auto form = MakeForm<TViewForm>();
  Drain();
  // Home goes back to this view, the one from before any change, and not to the one that
  // Shift+Home replaced.
  const TOstrelView start = form->View();
  form->SetSceneBounds(0, 0, 0, 1.6);
  form->ApplyView({30, 30, 20, 4, -0.25f});
  Press(form->WindowId(), SDLK_HOME, SDL_SCANCODE_HOME, KMOD_RSHIFT);
  const TOstrelView framed = form->View();
  EXPECT_LT(framed.R, 30);
  EXPECT_EQ(framed.X, 0);
  EXPECT_EQ(framed.Y, 0);
  EXPECT_EQ(framed.Phi, 30);
  Press(form->WindowId(), SDLK_HOME, SDL_SCANCODE_HOME);
  EXPECT_EQ(form->View(), start);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Where the frame just drawn shows a scene point, in window coordinates.
std::array<double, 2> WindowPoint(const std::array<double, 3>& p) {
  // Uses the matrices still set in GL, so a changed view has to be drawn with CaptureFrame first.
  // gluProject counts y from the bottom of the window, while the pointer counts from the top.
  GLdouble modelView[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  double x = 0, y = 0, z = 0;
  gluProject(p[0], p[1], p[2], modelView, projection, viewport, &x, &y, &z);
  return {x, y};
}

TEST(Framing, ThePivotIsWhatTheSceneTurnsAboutAndTheOriginChangesNoPixel) {
  auto form = MakeForm<TViewForm>();
  form->ApplyView({8, 30, 20, 0.5f, -0.25f});
  const std::vector<std::uint8_t> before = form->CaptureFrame().Pixels;
  form->SetPivot(0, 0, 0);
  EXPECT_EQ(form->CaptureFrame().Pixels, before);
  // With the pivot at a scene point and no pan, that point stays in the
  // middle whatever the turn.
  form->SetPivot(0.7, 0.4, -0.3);
  EXPECT_EQ(form->View().PivotX, 0.7f);
  EXPECT_EQ(form->View().PivotZ, -0.3f);
  for (float phi : {0.0f, 75.0f, 190.0f}) {
    TOstrelView view{8, phi, 35, 0, 0};
    view.PivotX = 0.7f, view.PivotY = 0.4f, view.PivotZ = -0.3f;
    form->ApplyView(view);
    EXPECT_EQ(form->PivotY(), 0.4f);
    form->CaptureFrame();
    const std::array<double, 2> at = WindowPoint({0.7, 0.4, -0.3});
    // Without a pan the view axis goes through the pivot, so the turn and tilt can't move it from
    // the centre.
    EXPECT_NEAR(at[0], kFormWidth / 2.0, 1e-3);
    EXPECT_NEAR(at[1], kFormHeight / 2.0, 1e-3);
  }
}

// A tilted plane over the whole window, for points under the pointer.
void Slope() {
  // The corners lie in the plane z = y / 5 - 1, from -5 at the bottom edge to 3 at the top, so
  // neighbouring rows have different depths and the depth under the pointer has to be read, not
  // assumed.
  glBegin(GL_QUADS);
  glVertex3f(-20, -20, -5), glVertex3f(20, -20, -5), glVertex3f(20, 20, 3), glVertex3f(-20, 20, 3);
  glEnd();
}

TEST(Framing, ZoomToCursorKeepsThePointUnderThePointerOnItsPixel) {
  auto form = MakeForm();
  form->Scene = Slope;
  form->ZoomToCursor = true;
  struct Case {
    int X, Y, Notches;
  };
  const Case cases[] = {{30, 20, 1}, {130, 100, -1}, {80, 60, 3}, {10, 110, -4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y << ": " << c.Notches);
    form->ApplyView({8, 20, 10, 0.3f, -0.2f});
    std::array<double, 3> point{};
    ASSERT_TRUE(form->PointAt(c.X, c.Y, point[0], point[1], point[2]));
    // A notch multiplies the distance by 1.1 or 0.9: three notches out take 8 to 8.8, 9.68 and
    // 10.648. r is rounded to float at each step like the viewer's, so the equality can be exact.
    float r = form->View().R;
    for (int n = 0; n < std::abs(c.Notches); ++n) {
      const int delta = c.Notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA;
      form->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(c.X, c.Y));
      // The usual step of the distance.
      r = static_cast<float>(((c.Notches > 0 ? 1 : -1) / 10.0 + 1) * r);
      EXPECT_EQ(form->View().R, r);
      form->CaptureFrame();
      const std::array<double, 2> at = WindowPoint(point);
      // The point belongs at the centre of its pixel, half a pixel in, and half a pixel of slack
      // keeps it inside that pixel. For y the row is counted from the top, so row 0 has its centre
      // at kFormHeight - 0.5.
      EXPECT_NEAR(at[0], c.X + 0.5, 0.5);
      EXPECT_NEAR(at[1], kFormHeight - c.Y - 0.5, 0.5);
    }
  }
}

TEST(Framing, ZoomToCursorOverTheBackgroundAndOffZoomAsAlways) {
  struct Case {
    const char* What;
    bool ToCursor;
    int X, Y;
  };
  const Case cases[] = {{"off", false, 80, 60}, {"over the background", true, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto form = MakeForm<TViewForm>();
    auto plain = MakeForm<TViewForm>();
    form->ZoomToCursor = c.ToCursor;
    for (TViewForm* f : {form.get(), plain.get()}) {
      f->ApplyView({8, 20, 10, 0.3f, -0.2f});
      f->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(c.X, c.Y));
      // One notch each way doesn't cancel: 1.1 x 0.9 is 0.99, so 8 ends near 7.92. The views are
      // compared with each other, not with the start.
      f->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(c.X, c.Y));
    }
    EXPECT_EQ(form->View(), plain->View());
  }
}

TEST(Framing, DoubleClickPivotsKeepingThePictureOrFramesOnTheBackground) {
  auto form = MakeForm();
  form->Scene = Slope;
  form->PivotOnDoubleClick = true;
  form->SetSceneBounds(0, 0, -1, 4);
  form->ApplyView({8, 20, 10, 0.3f, -0.2f});
  std::array<double, 3> point{};
  ASSERT_TRUE(form->PointAt(40, 30, point[0], point[1], point[2]));
  // A second point away from the click: one point alone could stay in place while the picture
  // turned or grew around it.
  std::array<double, 3> other{};
  ASSERT_TRUE(form->PointAt(120, 90, other[0], other[1], other[2]));
  // The order in which Windows sends a double click: the second press arrives as WM_LBUTTONDBLCLK
  // instead of a second WM_LBUTTONDOWN.
  form->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 30));
  form->Perform(WM_LBUTTONUP, 0, MAKELPARAM(40, 30));
  form->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 30));
  form->Perform(WM_LBUTTONUP, 0, MAKELPARAM(40, 30));
  EXPECT_FLOAT_EQ(form->PivotX(), static_cast<float>(point[0]));
  EXPECT_FLOAT_EQ(form->PivotZ(), static_cast<float>(point[2]));
  // The picture stays: both points where they were, within a pixel's tenth.
  form->CaptureFrame();
  for (const auto& [p, x, y] : {std::tuple{point, 40, 30}, std::tuple{other, 120, 90}}) {
    const std::array<double, 2> at = WindowPoint(p);
    EXPECT_NEAR(at[0], x + 0.5, 0.1);
    EXPECT_NEAR(at[1], kFormHeight - y - 0.5, 0.1);
  }
  // Off, a double click changes nothing.
  form->PivotOnDoubleClick = false;
  const TOstrelView view = form->View();
  form->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(120, 90));
  EXPECT_EQ(form->View(), view);
  // On the background: the bounds framed.
  form->PivotOnDoubleClick = true;
  // With no scene drawn there is nothing under any pixel, so the click counts as on the
  // background; the bounds set above are still there to frame.
  form->Scene = nullptr;
  form->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(120, 90));
  EXPECT_NE(form->View(), view);
  form->CaptureFrame();
  const std::array<double, 2> centre = WindowPoint({0, 0, -1});
  EXPECT_NEAR(centre[0], kFormWidth / 2.0, 1e-3);
  EXPECT_NEAR(centre[1], kFormHeight / 2.0, 1e-3);
}

TEST(Framing, AutomaticPlanesKeepTheSceneAtAnyDistance) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TSphereViewer>(200, 150);
  TOstrel& form = *viewer.Form();
  struct Case {
    float R;
    bool Shown;  // with fixed planes
  };
  // Beyond R = 101.3 the whole sphere is past the far plane of 100.
  const Case cases[] = {{10, true}, {150, false}, {400, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.R);
    form.SetAutoClipPlanes(false);
    TOstrelView view{c.R, 20, 10, 0, 0};
    form.ApplyView(view);
    form.FitView();  // centred, at the distance FitView chooses...
    view = form.View();
    view.R = c.R;  // ...moved to the case's distance
    form.ApplyView(view);
    const std::array<int, 4> fixed = LitBox(viewer.Capture().Image);
    // LitBox gives a negative first column when no pixel is lit, so this asks whether the sphere
    // is seen at all.
    EXPECT_EQ(fixed[0] >= 0, c.Shown);
    form.SetAutoClipPlanes(true);
    double nearPlane = 0, farPlane = 0;
    form.ClipPlanes(nearPlane, farPlane);
    // The sphere spans R - kRadius to R + kRadius in depth, as FitView centred it, and the planes
    // must leave all of it between them.
    EXPECT_LT(nearPlane, c.R - kRadius);
    EXPECT_GT(farPlane, c.R + kRadius);
    EXPECT_GE(LitBox(viewer.Capture().Image)[0], 0);
  }
  // The wheel: any number of steps away, the sphere still there.
  for (int n = 0; n < 30; ++n) form.Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(100, 75));
  // From the last case's 400, thirty steps of 1.1 are a factor of about 17.4, so R ends near 7000.
  EXPECT_GT(form.View().R, 1000);
  EXPECT_TRUE(form.PickAt(100, 75).Hit);
}

}  // namespace
