// Section planes on a real context: the planes as code reads and sets them,
// the cut that keeps the half Ax + By + Cz + D >= 0 in scene coordinates
// while the camera moves, the filled cuts, picking that ignores what is cut
// away, the planes in the view's text and a snapshot, the Ctrl + left drag
// that moves the nearest plane under the pointer, and the Alt keys.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "OstrelTesting.h"
#include "ViewSupport.h"
#include "pictures/OstrelTiles.h"
#include "pictures/PngFile.h"
#include "pictures/SnapshotView.h"

namespace {

// A lit sphere of radius 1 at the origin, white, on black.
void Sphere() {
  GLUquadric* q = gluNewQuadric();
  glColor3ub(255, 255, 255);
  gluSphere(q, 1, 64, 32);
  gluDeleteQuadric(q);
}

class TCutForm : public TViewForm {
 public:
  using TViewForm::TViewForm;
  void Create() override {
    TViewForm::Create();
    Scene = Sphere;
    SceneLights = [] {
      const GLfloat position[4] = {0, 0, 1, 0};
      glLightfv(GL_LIGHT0, GL_POSITION, position);
      glEnable(GL_LIGHT0);
    };
    SetKolorTla(0);
    SetupLighting();
  }
};

[[maybe_unused]] std::array<double, 2> WindowPoint(const std::array<double, 3>& p) {
  GLdouble modelView[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  double x = 0, y = 0, z = 0;
  gluProject(p[0], p[1], p[2], modelView, projection, viewport, &x, &y, &z);
  return {x, kFormHeight - y};
}

// How many pixels of a frame are the colour, within a few levels.
int Count(const TOstrelImage& image, std::array<int, 3> colour, int within = 24) {
  int n = 0;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) {
      const auto* p = image.Pixel(x, y);
      if (std::abs(p[0] - colour[0]) <= within && std::abs(p[1] - colour[1]) <= within &&
          std::abs(p[2] - colour[2]) <= within)
        ++n;
    }
  return n;
}
int Lit(const TOstrelImage& image) { return static_cast<int>(image.Width * image.Height) - Count(image, {0, 0, 0}, 8); }

TEST(SectionPlanes, CodeReadsAndSetsThemUpToTheDriversPlanes) {
  auto form = MakeForm<TCutForm>();
  EXPECT_TRUE(form->SectionPlanes().empty());
  EXPECT_TRUE(form->SectionCaps());
  const int most = form->MaxSectionPlanes();
  GLint driver = 0;
  glGetIntegerv(GL_MAX_CLIP_PLANES, &driver);
  EXPECT_EQ(most, driver);
  EXPECT_GE(most, 6);
  // Refused: no normal, a value not finite.
  EXPECT_EQ(form->AddSectionPlane(0, 0, 0, 1), -1);
  EXPECT_EQ(form->AddSectionPlane(1, NAN, 0, 1), -1);
  EXPECT_EQ(form->AddSectionPlane(1, 0, 0, INFINITY), -1);
  for (int i = 0; i < most; ++i) EXPECT_EQ(form->AddSectionPlane(1, 0, 0, -0.1 * i), i);
  EXPECT_EQ(form->AddSectionPlane(0, 1, 0, 0), -1) << "no more than the driver's";
  EXPECT_EQ(form->SectionPlane(2), (TSectionPlane{1, 0, 0, -0.2}));
  EXPECT_EQ(form->SectionPlane(most), TSectionPlane{});
  EXPECT_TRUE(form->SetSectionPlane(2, 0, 0, 2, 1));
  EXPECT_FALSE(form->SetSectionPlane(2, 0, 0, 0, 1));
  EXPECT_FALSE(form->SetSectionPlane(most, 1, 0, 0, 1));
  EXPECT_EQ(form->SectionPlane(2), (TSectionPlane{0, 0, 2, 1}));
  EXPECT_TRUE(form->RemoveSectionPlane(1));
  EXPECT_FALSE(form->RemoveSectionPlane(most));
  EXPECT_EQ(form->SectionPlane(1), (TSectionPlane{0, 0, 2, 1})) << "those after move down";
  EXPECT_EQ(static_cast<int>(form->SectionPlanes().size()), most - 1);
  EXPECT_TRUE(form->FlipSectionPlane(1));
  EXPECT_EQ(form->SectionPlane(1), (TSectionPlane{-0.0, -0.0, -2, -1}));
  while (!form->SectionPlanes().empty()) form->RemoveSectionPlane(0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(SectionPlanes, KeepTheirHalfInSceneCoordinatesWhileTheCameraMoves) {
  auto form = MakeForm<TCutForm>();
  form->SetSectionCaps(false);
  form->AddSectionPlane(-1, 0, 0, 0.25);  // keeps x <= 0.25
  struct TCase {
    TOstrelView View;
  };
  const TCase cases[] = {{{4, 0, 0, 0, 0}}, {{4, 30, 20, 0.3f, 0}}, {{6, -120, -40, 0, 0.2f}}, {{3, 200, 80, 0, 0}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.View.ToText());
    form->ApplyView(c.View);
    form->CaptureFrame();
    // A kept point and a cut one on the sphere, each picked where drawn.
    for (const auto& [point, kept] : {std::pair{std::array<double, 3>{-0.6, 0.2, 0.77}, true},
                                      std::pair{std::array<double, 3>{0.8, 0.2, 0.56}, false}}) {
      const std::array<double, 2> at = WindowPoint(point);
      if (at[0] < 0 || at[1] < 0 || at[0] >= kFormWidth || at[1] >= kFormHeight) continue;
      const TPickHit hit = form->PickAt(static_cast<int>(at[0]), static_cast<int>(at[1]));
      if (kept) {
        ASSERT_TRUE(hit.Hit);
        EXPECT_LE(hit.X, 0.25 + 1e-3);
      } else if (hit.Hit) {
        // What is cut away is not hit: the far side's kept part, or nothing.
        EXPECT_LE(hit.X, 0.25 + 1e-3);
        EXPECT_GT(std::hypot(hit.X - point[0], hit.Y - point[1], hit.Z - point[2]), 0.1);
      }
    }
  }
  // PointAt likewise: the front view's right side is cut away to the back.
  form->ApplyView({4, 0, 0, 0, 0});
  double x = 0, y = 0, z = 0;
  const std::array<double, 3> cut{0.6, 0, 0.8};
  form->CaptureFrame();
  const std::array<double, 2> at = WindowPoint(cut);
  EXPECT_FALSE(form->PointAt(static_cast<int>(at[0]), static_cast<int>(at[1]), x, y, z));
  form->SetSectionPlanesShown(false);
  ASSERT_TRUE(form->PointAt(static_cast<int>(at[0]), static_cast<int>(at[1]), x, y, z));
  EXPECT_NEAR(x, 0.6, 0.03);
}

TEST(SectionPlanes, CutsAreFilledWithTheCapColourAndLinesArePutToo) {
  auto form = MakeForm<TCutForm>();
  form->ApplyView({4, -40, 20, 0, 0});  // looking from the side cut away
  const TOstrelImage whole = form->CaptureFrame();
  form->SetSectionCapColor(0x0000FF);
  form->AddSectionPlane(-1, 0, 0, 0.2);
  const TOstrelImage capped = form->CaptureFrame();
  form->SetSectionCaps(false);
  const TOstrelImage hollow = form->CaptureFrame();
  EXPECT_GT(Count(capped, {240, 0, 0}, 40), 2000);
  EXPECT_EQ(Count(hollow, {240, 0, 0}, 40), 0) << "open: the inside shows";
  EXPECT_EQ(Lit(capped), Lit(hollow)) << "the same outline";
  EXPECT_LT(Lit(capped), Lit(whole));
  // Seen from the kept side the cap is behind the surface.
  form->SetSectionCaps(true);
  form->ApplyView({4, 40, 20, 0, 0});
  EXPECT_EQ(Count(form->CaptureFrame(), {240, 0, 0}, 40), 0);
  // Two planes: each cut filled, cut by the other.
  form->ApplyView({4, -40, 20, 0, 0});
  form->AddSectionPlane(0, -1, 0, 0.3);
  const TOstrelImage two = form->CaptureFrame();
  EXPECT_GT(Count(two, {240, 0, 0}, 40), 1500);
  EXPECT_GT(Count(two, {120, 0, 0}, 60), 300) << "the other cap, lit from aside";
  // Lines are cut as surfaces are.
  form->Scene = [] {
    glDisable(GL_LIGHTING);
    glColor3ub(0, 255, 0);
    glBegin(GL_LINES);
    glVertex3f(-1, 0, 0), glVertex3f(1, 0, 0);
    glEnd();
    glEnable(GL_LIGHTING);
  };
  form->ApplyView({4, 0, 0, 0, 0});
  const TOstrelImage line = form->CaptureFrame();
  // x = 0.2 is 12 pixels right of the middle at this distance.
  int left = 0, right = 0;
  for (int x = 0; x < kFormWidth; ++x)
    if (line.Pixel(x, 60)[1] > 128) (x < 94 ? left : right)++;
  EXPECT_GT(left, 60);
  EXPECT_EQ(right, 0);
}

TEST(SectionPlanes, WithoutThemTheFrameIsAsItWasAndTheirPassesDoNotRun) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TCutForm>(200, 150);
  TOstrel& form = *viewer.Form();
  form.ApplyView({4, -40, 20, 0, 0});
  const TOstrelImage before = viewer.Capture().Image;
  const int index = form.AddSectionPlane(-1, 0, 0, 0.2);
  EXPECT_NE(viewer.Capture().Image.Pixels, before.Pixels);
  form.SetSectionPlanesShown(false);
  EXPECT_EQ(viewer.Capture().Image.Pixels, before.Pixels) << "hidden";
  form.SetSectionPlanesShown(true);
  form.RemoveSectionPlane(index);
  EXPECT_EQ(viewer.Capture().Image.Pixels, before.Pixels) << "removed";
  GLint stencil = -1;
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  EXPECT_EQ(stencil, 0) << "the window's own format, no stencil asked for";
  EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST(SectionPlanes, ArePartOfTheViewsTextAndOfASnapshot) {
  auto form = MakeForm<TCutForm>();
  EXPECT_EQ(form->View().ToText(), "ostrel-view/1 r=10 phi=0 theta=0 x=0 y=0");
  form->AddSectionPlane(-1, 0, 0, 0.25);
  form->AddSectionPlane(0, 0.5, -0.125, 1e-7);
  const std::string text = form->View().ToText();
  EXPECT_EQ(text, "ostrel-view/1 r=10 phi=0 theta=0 x=0 y=0 planes=-1,0,0,0.25;0,0.5,-0.125,1e-07");
  TOstrelView read;
  std::string reason;
  ASSERT_TRUE(TOstrelView::FromText(text, read, reason)) << reason;
  EXPECT_EQ(read, form->View());
  const char* refused[] = {
      "ostrel-view/1 r=1 phi=0 theta=0 x=0 y=0 planes=",
      "ostrel-view/1 r=1 phi=0 theta=0 x=0 y=0 planes=1,0,0",
      "ostrel-view/1 r=1 phi=0 theta=0 x=0 y=0 planes=1,0,0,0,5",
      "ostrel-view/1 r=1 phi=0 theta=0 x=0 y=0 planes=0,0,0,1",
      "ostrel-view/1 r=1 phi=0 theta=0 x=0 y=0 planes=1,0,0,nan",
      "ostrel-view/1 r=1 phi=0 theta=0 x=0 y=0 planes=1,0,0,1;",
      "ostrel-view/1 r=1 phi=0 theta=0 x=0 y=0 planes=1,0,0,1 planes=1,0,0,2",
  };
  for (const char* bad : refused) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(TOstrelView::FromText(bad, read, reason));
  }
  // Hidden planes are not in the view; a view without planes leaves a
  // viewer's planes, hidden or not, as they are.
  form->SetSectionPlanesShown(false);
  EXPECT_TRUE(form->View().Planes.empty());
  form->ApplyView(form->View());
  EXPECT_EQ(form->SectionPlanes().size(), 2u);
  EXPECT_FALSE(form->SectionPlanesShown());
  form->SetSectionPlanesShown(true);
  form->ApplyView(TOstrelView{});
  EXPECT_EQ(form->SectionPlanes().size(), 2u);
  // A view's planes replace the viewer's and show.
  TOstrelView view;
  view.Planes = {{0, 1, 0, 0}};
  form->ApplyView(view);
  EXPECT_TRUE(form->SectionPlanesShown());
  EXPECT_EQ(form->SectionPlanes(), view.Planes);
  // A snapshot's view holds them.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("ostrel-planes-" + std::to_string(getpid()) + ".png")).string();
  ASSERT_TRUE(form->SaveSnapshot(path, &reason)) << reason;
  ASSERT_TRUE(ReadSnapshotView(path, read, reason)) << reason;
  std::filesystem::remove(path);
  EXPECT_EQ(read.Planes, view.Planes);
}

TEST(SectionPlanes, ACtrlDragMovesTheNearestPlaneUnderThePointer) {
  struct TCase {
    const char* Name;
    TOstrelView View;
    bool Ortho;
    int X, Y, DX, DY;
  };
  // Looking at the x plane from aside: its normal runs across the screen.
  const TCase cases[] = {{"perspective", {4, -40, 20, 0, 0}, false, 80, 60, 25, 0},
                         {"perspective, far", {12, -40, 20, 0, 0}, false, 80, 60, -10, 4},
                         {"perspective, near", {2.5f, -60, 10, 0, 0}, false, 80, 60, 30, -5},
                         {"orthographic", {4, -40, 20, 0, 0}, true, 80, 60, 25, 0},
                         {"orthographic, zoomed", {4, -40, 20, 0, 0}, true, 80, 60, -20, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto form = MakeForm<TCutForm>();
    form->ApplyView(c.View);
    form->SetOrthographic(c.Ortho);
    if (c.Name == std::string("orthographic, zoomed")) form->SetOrthographicScale(1.2);
    form->AddSectionPlane(0, -1, 0, 0.9);  // far from where the drag starts
    form->AddSectionPlane(-1, 0, 0, 0.1);
    const TSectionPlane other = form->SectionPlane(0);
    // Where the drag starts, the plane's point under the pointer.
    double p[3];
    ASSERT_TRUE(form->PointAt(c.X, c.Y, p[0], p[1], p[2]));
    form->Perform(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(c.X, c.Y));
    const std::array<double, 3> grabbed{0.1, p[1], p[2]};  // on x = 0.1
    form->CaptureFrame();
    const std::array<double, 2> start = WindowPoint(grabbed);
    for (int step = 1; step <= 3; ++step) {
      const int x = c.X + c.DX * step / 3, y = c.Y + c.DY * step / 3;
      form->Perform(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(x, y));
      const TSectionPlane moved = form->SectionPlane(1);
      EXPECT_EQ(moved.A, -1);
      // The plane now through the point of the normal's line whose place
      // is nearest the pointer's (the normal runs across the screen here).
      form->CaptureFrame();
      const std::array<double, 2> at = WindowPoint({moved.D, grabbed[1], grabbed[2]});
      EXPECT_NEAR(at[0] - start[0], x - c.X, 1.5) << "step " << step;
    }
    form->Perform(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(c.X + c.DX, c.Y + c.DY));
    EXPECT_EQ(form->SectionPlane(0), other) << "only the nearest moved";
    EXPECT_EQ(form->View().Phi, c.View.Phi) << "the camera did not turn";
  }
}

TEST(SectionPlanes, AltKeysAddFlipAndHideThroughTheEventQueue) {
  auto form = MakeForm<TCutForm>();
  const Uint32 id = SDL_GetWindowID(form->Handle()->Window);
  Drain();
  form->SetPivot(0.5, -0.25, 2);
  Press(id, SDLK_x, SDL_SCANCODE_X, KMOD_LALT);
  ASSERT_EQ(form->SectionPlanes().size(), 1u);
  EXPECT_EQ(form->SectionPlane(0), (TSectionPlane{-1, 0, 0, 0.5}));
  Press(id, SDLK_y, SDL_SCANCODE_Y, KMOD_LALT);
  // A German layout's Z is where a US keyboard has Y: letters go by what
  // the key types.
  Press(id, SDLK_z, SDL_SCANCODE_Y, KMOD_LALT);
  ASSERT_EQ(form->SectionPlanes().size(), 3u);
  EXPECT_EQ(form->SectionPlane(1), (TSectionPlane{0, -1, 0, -0.25}));
  EXPECT_EQ(form->SectionPlane(2), (TSectionPlane{0, 0, -1, 2}));
  Press(id, SDLK_f, SDL_SCANCODE_F, KMOD_LALT);
  EXPECT_EQ(form->SectionPlane(2), (TSectionPlane{0, 0, 1, -2})) << "the last added turned round";
  Press(id, SDLK_h, SDL_SCANCODE_H, KMOD_LALT);
  EXPECT_FALSE(form->SectionPlanesShown());
  Press(id, SDLK_h, SDL_SCANCODE_H, KMOD_LALT);
  EXPECT_TRUE(form->SectionPlanesShown());
  Press(id, SDLK_y, SDL_SCANCODE_Y, KMOD_LALT);  // the y plane again: removed
  EXPECT_EQ(form->SectionPlanes().size(), 2u);
  // Without Alt the letters are the viewer's; without ViewKeys nothing.
  Press(id, SDLK_x, SDL_SCANCODE_X);
  Press(id, SDLK_h, SDL_SCANCODE_H, KMOD_LCTRL);
  form->ViewKeys = false;
  Press(id, SDLK_x, SDL_SCANCODE_X, KMOD_LALT);
  EXPECT_EQ(form->SectionPlanes().size(), 2u);
  EXPECT_TRUE(form->SectionPlanesShown());
}

TEST(SectionPlanes, PicturesInTilesAndSupersampledHoldTheFilledCuts) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TCutForm>(320, 240);
  TOstrel& form = *viewer.Form();
  form.ApplyView({4, -40, 20, 0, 0});
  form.SetSectionCapColor(0x0000FF);
  form.AddSectionPlane(-1, 0, 0, 0.2);
  form.AddSectionPlane(0, -1, 0, 0.3);
  const TOstrelImage window = viewer.Capture().Image;
  std::string reason;
  const TOstrelImage tiled = CapturePicture(form, 320, 240, 1, {64, 32, true, 0}, &reason);
  ASSERT_FALSE(tiled.Empty()) << reason;
  const TImageDifference d = DifferenceOf(tiled, window, 2);
  EXPECT_LE(d.Differing, d.Total / 1000) << d.Differing << " pixels differ";
  const TOstrelImage smooth = form.CaptureFrame(320, 240, 2);
  EXPECT_NEAR(Count(smooth, {240, 0, 0}, 40), Count(window, {240, 0, 0}, 40), 300);
}

}  // namespace
