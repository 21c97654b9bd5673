// The demo form as it starts: its settings and caption, its two lights and
// where light 4 sits, the pixels of its first frames, and how its scene is
// lit (the surface's automatic normals, no highlight, the curves' normal).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OpenFields.h"
#include "OstrelTesting.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Wgl.h"

namespace {

using Vec4 = std::array<float, 4>;

Vec4 LightParameter(GLenum light, GLenum parameter) {
  Vec4 v{};
  glGetLightfv(light, parameter, v.data());
  return v;
}

// The demo form with the framework's fields in reach, noting where each
// lighting set-up put light 4.
class DemoForm : public TOpenFields<TForm1> {
 public:
  using TOpenFields<TForm1>::TOpenFields;

  void SetupSceneLights() override {
    TOpenFields<TForm1>::SetupSceneLights();
    light4Placements.push_back(LightParameter(GL_LIGHT4, GL_POSITION));
  }
  std::vector<Vec4> light4Placements;
};

// The client area the main form's resource gives.
constexpr int kWidth = 870;
constexpr int kHeight = 500;

struct Vec3 {
  double x, y, z;
};

// A point of a Bézier curve, by de Casteljau.
Vec3 BezierPoint(std::vector<Vec3> p, double t) {
  for (std::size_t n = p.size() - 1; n > 0; --n)
    for (std::size_t i = 0; i < n; ++i)
      p[i] = {p[i].x + t * (p[i + 1].x - p[i].x), p[i].y + t * (p[i + 1].y - p[i].y),
              p[i].z + t * (p[i + 1].z - p[i].z)};
  return p[0];
}

// The scene's geometry: the white arch, the twisted arch, the surface grid
// (5 rows along x, 6 columns along z, three points moved).
const std::vector<Vec3> kWhiteArch = {{-1, 0, 0}, {-0.5, 1, 0}, {0, 0.5, 0}, {0.5, 1, 0}, {1, 0, 0}};
const std::vector<Vec3> kTwistedArch = {{-1, 0, 0}, {-0.5, 1, 1}, {0, 0.5, 0}, {0.5, 1, -1}, {1, 0, 0}};

Vec3 SurfacePoint(double u, double v) {
  std::vector<Vec3> rows;
  for (int i = 0; i < 5; ++i) {
    std::vector<Vec3> row;
    for (int j = 0; j < 6; ++j) row.push_back({(i - 2) / 2.0, -1, (j - 2) / 2.0});
    if (i == 2) row[2].y = 3;
    if (i == 3) row[2].y = 4;
    if (i == 0) row[4].y = -1.5;
    rows.push_back(BezierPoint(row, u));  // u runs along a row
  }
  return BezierPoint(rows, v);
}

// Where a scene point lands with the start-up camera: at distance 10 on the
// z axis, angles and pan 0, frustum (±0.1, ±0.1 * height / width, near 0.3).
struct Pixel {
  int x, y;
};
Pixel ProjectAtStart(const Vec3& p) {
  const double depth = 10 - p.z;
  const double ndcX = 0.3 / 0.1 * p.x / depth;
  const double ndcY = 0.3 / (0.1 * kHeight / kWidth) * p.y / depth;
  return {int(std::lround((ndcX + 1) * kWidth / 2)), int(std::lround((ndcY + 1) * kHeight / 2))};
}

// Whether a pixel shows the given colour lit to some brightness: each
// channel the colour's share of the brightest one.
bool LitShadeOf(const Rgb& pixel, const std::array<double, 3>& colour) {
  const int brightest = std::max({pixel[0], pixel[1], pixel[2]});
  if (brightest < 64) return false;
  for (int c = 0; c < 3; ++c)
    if (std::abs(pixel[std::size_t(c)] - colour[std::size_t(c)] * brightest) > 12) return false;
  return true;
}

// Whether some pixel within two of the given one passes the test; lines
// are a pixel wide and the rasteriser may put them one pixel off.
bool AnyPixelNear(const Pixel& at, const std::function<bool(const Rgb&)>& wanted) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (wanted(ReadPixel(at.x + dx, at.y + dy))) return true;
  return false;
}

// How many pixels of two frames differ at all.
std::uint64_t DifferingPixels(const TOstrelImage& a, const TOstrelImage& b) { return DifferenceOf(a, b, 0).Differing; }

Vec4 LightModelAmbient() {
  Vec4 v{};
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, v.data());
  return v;
}

std::array<float, 3> CurrentNormal() {
  std::array<float, 3> n{};
  glGetFloatv(GL_CURRENT_NORMAL, n.data());
  return n;
}

void ExpectNear(const Vec4& actual, const Vec4& expected, float tolerance = 1e-5f) {
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

class DemoStartup : public ::testing::Test {
 protected:
  void Paint() { form->Perform(WM_PAINT, 0, 0); }
  // The background in the corners, both arches and the surface where the
  // start-up camera shows them.
  void ExpectStartupPicture();

  std::unique_ptr<DemoForm> form{NewForm<DemoForm>(nullptr)};
};

TEST_F(DemoStartup, CaptionNamesTheGlVersionAndTheHelpKey) {
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  EXPECT_EQ(form->Caption(), "Ostrel, OpenGL " + version + ",   F1 - Pomoc");
}

TEST_F(DemoStartup, SettingsAreTheDemosAndTheSceneSpins) {
  EXPECT_EQ(form->ClientWidth(), kWidth);
  EXPECT_EQ(form->ClientHeight(), kHeight);
  EXPECT_TRUE(form->KeyPreview);
  EXPECT_TRUE(form->ObslugaMyszy());
  EXPECT_EQ(form->KolorTla(), 0x230000);
  EXPECT_FALSE(form->ShowInfo);
  EXPECT_FALSE(form->GetMgla());
  EXPECT_FALSE(form->NieruchomyPokoj());
  EXPECT_EQ(form->NieruchomyPokoj_Kolor(), 0xFF0000);
  EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), 0.3f);
  ExpectNear(LightModelAmbient(), {0.3f, 0.3f, 0.3f, 1});
  EXPECT_TRUE(form->SwobodneObroty());
  EXPECT_EQ(form->SwobodneObrotyWygaszanie(), 0.0f);
  EXPECT_TRUE(form->FRotationTimer->Enabled());
  EXPECT_EQ(form->FRotationTimer->Interval(), 10u);
  EXPECT_EQ(form->FSpeedPhi, 10.0f);
  EXPECT_EQ(form->FSpeedTheta, 1.0f);
  EXPECT_TRUE(glIsEnabled(GL_AUTO_NORMAL));
}

TEST_F(DemoStartup, OnlyLightsOneAndFourAreOn) {
  for (int n = 0; n < 8; ++n) EXPECT_EQ(glIsEnabled(GLenum(GL_LIGHT0 + n)), n == 1 || n == 4) << "light " << n;
}

TEST_F(DemoStartup, LightsHaveTheDemosColoursAndSpot) {
  struct Case {
    GLenum light, parameter;
    std::vector<float> expected;  // as many values as the parameter has
  };
  const Case cases[] = {
      {GL_LIGHT1, GL_DIFFUSE, {0.5f, 0.5f, 0.5f, 1}},
      // Light 1 keeps OpenGL's other defaults: no specular, shining from the eye.
      {GL_LIGHT1, GL_SPECULAR, {0, 0, 0, 1}},
      {GL_LIGHT1, GL_POSITION, {0, 0, 1, 0}},
      {GL_LIGHT4, GL_DIFFUSE, {0.3f, 0.3f, 0.3f, 1}},
      {GL_LIGHT4, GL_SPECULAR, {1, 1, 1, 1}},
      {GL_LIGHT4, GL_SPOT_CUTOFF, {60}},
      // The spot keeps OpenGL's direction, down eye space's negative z, and
      // an even spread within its cone.
      {GL_LIGHT4, GL_SPOT_DIRECTION, {0, 0, -1}},
      {GL_LIGHT4, GL_SPOT_EXPONENT, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("light " + std::to_string(c.light - GL_LIGHT0) + ", parameter " + std::to_string(c.parameter));
    const Vec4 actual = LightParameter(c.light, c.parameter);
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(actual[i], c.expected[i], 1e-5f) << i;
  }
}

TEST_F(DemoStartup, LightFourSitsTenUnitsStraightBelowTheEye) {
  // The framework's set-up, before any frame, places it under the identity:
  // (0, -10, 10), below and behind the eye. The demo's ambient setting sets
  // it up again under the camera the first two frames left (gluLookAt from
  // distance 10, a shift of -10 along z): (0, -10, 0), straight below.
  ASSERT_EQ(form->light4Placements.size(), 2u);
  ExpectNear(form->light4Placements[0], {0, -10, 10, 1});
  ExpectNear(form->light4Placements[1], {0, -10, 0, 1});
  ExpectNear(LightParameter(GL_LIGHT4, GL_POSITION), {0, -10, 0, 1});
}

TEST_F(DemoStartup, RelightingPlacesLightFourUnderTheLastFramesModelView) {
  // Turned a quarter about the vertical axis and panned one unit right,
  // (0, -10, 10) in the scene becomes (10, -10, 0) + (1, 0, -10) in eye space.
  form->FCameraPhi = 90;
  form->FCameraX = 1;
  Paint();
  // Between two set-ups the light stays where it was relative to the eye.
  ExpectNear(LightParameter(GL_LIGHT4, GL_POSITION), {0, -10, 0, 1});

  struct Case {
    const char* name;
    UINT message;
    LPARAM lParam;
  };
  const Case cases[] = {{"size", WM_SIZE, MAKELPARAM(kWidth, kHeight)}, {"sizing", WM_SIZING, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GLfloat elsewhere[4] = {5, 5, 5, 1};
    glLightfv(GL_LIGHT4, GL_POSITION, elsewhere);
    form->Perform(c.message, SIZE_RESTORED, c.lParam);
    ExpectNear(LightParameter(GL_LIGHT4, GL_POSITION), {11, -10, -10, 1}, 1e-4f);
  }
}

TEST_F(DemoStartup, LightFoursSpecularLeavesNoHighlight) {
  Vec4 specular{};
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular.data());
  ExpectNear(specular, {0, 0, 0, 1});
  glGetMaterialfv(GL_BACK, GL_SPECULAR, specular.data());
  ExpectNear(specular, {0, 0, 0, 1});

  // The picture is the same with the specular colour taken away.
  const TOstrelImage withSpecular = form->CaptureFrame();
  const GLfloat black[4] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT4, GL_SPECULAR, black);
  EXPECT_EQ(DifferingPixels(form->CaptureFrame(), withSpecular), 0u);
}

TEST_F(DemoStartup, FirstFramesShowTheArchesAboveTheSurfaceOnDarkBlue) {
  for (const bool painted : {false, true}) {
    SCOPED_TRACE(painted ? "first paint" : "frame drawn during construction");
    if (painted) Paint();
    ExpectStartupPicture();
  }
}

void DemoStartup::ExpectStartupPicture() {
  const Rgb darkBlue = {0, 0, 35};
  for (const Pixel& corner : {Pixel{1, 1}, Pixel{kWidth - 2, 1}, Pixel{1, kHeight - 2}, Pixel{kWidth - 2, kHeight - 2}})
    EXPECT_TRUE(Near(ReadPixel(corner.x, corner.y), darkBlue, 1)) << corner.x << ", " << corner.y;

  // Where the two arches part (away from their ends and their shared top),
  // each shows its own colour; the surface shows below the centre.
  auto white = [](const Rgb& p) { return LitShadeOf(p, {1, 1, 1}); };
  auto lightBlue = [](const Rgb& p) { return LitShadeOf(p, {0.5, 0.5, 1}); };
  auto lightCyan = [](const Rgb& p) { return LitShadeOf(p, {0.5, 1, 1}); };
  for (double t : {0.2, 0.3, 0.7, 0.8}) {
    SCOPED_TRACE("arch at t = " + std::to_string(t));
    const Pixel onWhite = ProjectAtStart(BezierPoint(kWhiteArch, t));
    EXPECT_GT(onWhite.y, kHeight / 2);
    EXPECT_TRUE(AnyPixelNear(onWhite, white)) << onWhite.x << ", " << onWhite.y;
    const Pixel onTwisted = ProjectAtStart(BezierPoint(kTwistedArch, t));
    EXPECT_TRUE(AnyPixelNear(onTwisted, lightBlue)) << onTwisted.x << ", " << onTwisted.y;
  }
  for (double u : {0.1, 0.5, 0.9})
    for (double v : {0.1, 0.5, 0.9}) {
      SCOPED_TRACE("surface at u = " + std::to_string(u) + ", v = " + std::to_string(v));
      const Pixel onSurface = ProjectAtStart(SurfacePoint(u, v));
      EXPECT_LT(onSurface.y, kHeight / 2);
      EXPECT_TRUE(AnyPixelNear(onSurface, lightCyan)) << onSurface.x << ", " << onSurface.y;
    }
}

TEST_F(DemoStartup, EveryAutomaticNormalOfTheSurfacePointsToItsUpperSide) {
  // Seen from straight above, light 1 (from the eye) falls on the upper
  // side: a vertex whose normal points up gets more than the ambient 0.3.
  form->FCameraTheta = 90;
  glDisable(GL_LIGHT4);

  std::vector<GLfloat> buffer(1 << 20);
  glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR, buffer.data());
  glRenderMode(GL_FEEDBACK);
  form->RenderFrame();
  const GLint used = glRenderMode(GL_RENDER);
  ASSERT_GT(used, 0) << "feedback buffer overflowed";

  // Tokens: points and lines come from the curves, polygons from the
  // surface alone. A vertex is x, y, z and RGBA.
  constexpr int kVertexFloats = 7;
  int surfaceVertices = 0;
  for (GLint i = 0; i < used;) {
    const auto token = GLint(buffer[std::size_t(i++)]);
    if (token == GL_POLYGON_TOKEN) {
      const auto count = GLint(buffer[std::size_t(i++)]);
      for (GLint k = 0; k < count; ++k, i += kVertexFloats) {
        const GLfloat* v = &buffer[std::size_t(i)];
        ASSERT_GT(v[4], 0.3f + 1e-4f) << "a normal turned down near window point " << v[0] << ", " << v[1];
        ++surfaceVertices;
      }
    } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      i += 2 * kVertexFloats;
    } else if (token == GL_POINT_TOKEN) {
      i += kVertexFloats;
    } else {
      FAIL() << "unexpected feedback token " << token;
    }
  }
  EXPECT_GT(surfaceVertices, 30 * 30 * 3);
}

TEST_F(DemoStartup, CurvesAreLitWithTheNormalEarlierDrawingLeft) {
  // OpenGL's initial normal survives the surface's evaluation, so the
  // curves are shaded alike in every frame. (The frames drawn during
  // construction come before automatic normals are on and shade the surface
  // flat; the first paint is the first with the surface's own normals.)
  EXPECT_EQ(CurrentNormal(), (std::array<float, 3>{0, 0, 1}));
  const TOstrelImage first = form->CaptureFrame();
  EXPECT_EQ(DifferingPixels(form->CaptureFrame(), first), 0u) << "the next frame is shaded differently";
  EXPECT_EQ(CurrentNormal(), (std::array<float, 3>{0, 0, 1}));

  // Once drawn, the room leaves its floor's normal (0, 1, 0), also after it
  // is switched off: it is at right angles to both lights' directions at the
  // white arch, which then shows the ambient 0.3 of white alone.
  form->SetNieruchomyPokoj(true);
  Paint();
  EXPECT_EQ(CurrentNormal(), (std::array<float, 3>{0, 1, 0}));
  form->SetNieruchomyPokoj(false);
  Paint();
  EXPECT_EQ(CurrentNormal(), (std::array<float, 3>{0, 1, 0}));
  const Pixel onWhite = ProjectAtStart(BezierPoint(kWhiteArch, 0.3));
  EXPECT_TRUE(AnyPixelNear(onWhite, [](const Rgb& p) { return Near(p, {77, 77, 77}, 2); }));
  EXPECT_FALSE(AnyPixelNear(onWhite, [](const Rgb& p) { return p[0] > 200 && p[1] > 200; }));
}

TEST(DemoWithoutContext, StartUpGoesOnAndTheCaptionLacksOnlyTheVersion) {
  ClearRecordedBoxes();
  std::unique_ptr<DemoForm> form = [] {
    const TWglFaults faults(wgl_faults::CreateContext);
    return std::unique_ptr<DemoForm>(NewForm<DemoForm>(nullptr));
  }();
  EXPECT_FALSE(RecordedBoxes().empty()) << "the failure is reported";
  EXPECT_EQ(form->Caption(), "Ostrel, OpenGL ,   F1 - Pomoc");
  EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), 0.3f);
  EXPECT_TRUE(form->FRotationTimer->Enabled());
  // Keys that need no context still act; the others are skipped.
  for (WORD key : {WORD('1'), WORD('A'), WORD('B'), WORD('M'), WORD('N'), WORD('T'), VK_OEM_MINUS})
    form->Perform(WM_KEYDOWN, key, 0);
  EXPECT_TRUE(form->NieruchomyPokoj());
  EXPECT_FALSE(form->Teksturowanie());
  EXPECT_FALSE(form->GetMgla());
  EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), 0x1.28f5c4p-2f);  // 0.3 - 0.01, rounded to a float
  ClearRecordedBoxes();
}

}  // namespace
