// Filled section cuts as a viewer's author checks them, with the testing
// kit: a lit sphere and a lit torus, each cut by a plane seen from the side
// it cuts away, compared with their baselines in tests/baselines/
// (OSTREL_UPDATE_BASELINES=1 writes them anew after a deliberate change).
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "Ostrel.h"
#include "OstrelTesting.h"
#include "OstrelTestingGTest.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 180;

// A torus about the z axis, as quad strips with outward normals.
void Torus(double major, double minor, int rings, int sides) {
  for (int i = 0; i < rings; ++i) {
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j <= sides; ++j)
      for (int k = 1; k >= 0; --k) {
        const double u = (i + k) * 2 * M_PI / rings, v = j * 2 * M_PI / sides;
        const double nx = std::cos(u) * std::cos(v), ny = std::sin(u) * std::cos(v), nz = std::sin(v);
        glNormal3d(nx, ny, nz);
        glVertex3d((major + minor * std::cos(v)) * std::cos(u), (major + minor * std::cos(v)) * std::sin(u),
                   minor * nz);
      }
    glEnd();
  }
}

class TShapeViewer : public TOstrel {
 public:
  using TOstrel::TOstrel;
  bool DrawTorus = false;
  void Create() override {
    TOstrel::Create();
    SetKolorTla(0x302020);
  }
  void SetupSceneLights() override {
    const GLfloat position[4] = {0.5f, 1, 1, 0};
    const GLfloat white[4] = {0.8f, 0.8f, 0.8f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glEnable(GL_LIGHT0);
  }
  void DrawScene() override {
    glColor3ub(230, 200, 90);
    if (DrawTorus) {
      Torus(1, 0.4, 48, 24);
    } else {
      GLUquadric* q = gluNewQuadric();
      gluSphere(q, 1.2, 64, 32);
      gluDeleteQuadric(q);
    }
  }
};

struct TCut {
  const char* Baseline;
  bool Torus;
  TOstrelView View;
  TSectionPlane Plane;
};
void PrintTo(const TCut& c, std::ostream* os) { *os << c.Baseline; }

class SectionFrames : public ::testing::TestWithParam<TCut> {};

TEST_P(SectionFrames, MatchTheirBaselines) {
  const TCut& c = GetParam();
  TViewerHost host;
  TTestViewer viewer = host.Create<TShapeViewer>(kWidth, kHeight);
  OSTREL_ASSERT_OK(viewer.Check());
  auto* form = dynamic_cast<TShapeViewer*>(viewer.Form());
  ASSERT_NE(form, nullptr);
  form->DrawTorus = c.Torus;
  form->SetSectionCapColor(0x3050D0);
  form->ApplyView(c.View);
  ASSERT_EQ(form->AddSectionPlane(c.Plane.A, c.Plane.B, c.Plane.C, c.Plane.D), 0);
  OSTREL_EXPECT_OK(viewer.MatchesBaseline(c.Baseline));
  EXPECT_TRUE(host.Boxes().empty());
}

const TCut kCuts[] = {
    {"sections-sphere-capped", false, {5, -35, 25, 0, 0}, {-1, 0, 0, 0.3}},
    {"sections-torus-capped", true, {5, 20, -50, 0, 0}, {0, 1, 0.3, 0.1}},
};
std::string CutName(const ::testing::TestParamInfo<TCut>& Info) {
  std::string name = std::string(Info.param.Baseline).substr(9);
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
}
INSTANTIATE_TEST_SUITE_P(Cuts, SectionFrames, ::testing::ValuesIn(kCuts), CutName);

}  // namespace
