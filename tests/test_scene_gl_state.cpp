// The GL state a derived form finds in DrawScene, as the guide states it,
// what the framework restores each frame and what it leaves; and the port
// of a display-list program whose materials colour material overrides.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "OstrelTestForm.h"

namespace {

// An erroring query writes nothing, so a name GL rejects comes back as 0. There is room for one
// value: a name whose state has several, such as GL_VIEWPORT, must not be passed.
GLint Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

bool Enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

// The query is kept as a function because the table is built before there is a form; it has to run
// later, inside the scene.
struct TStateCase {
  const char* Name;
  std::function<GLint()> Query;
  GLint Expected;
};

TEST(SceneGlState, IsWhatTheGuideStates) {
  const std::vector<TStateCase> cases = {
      {"lighting", [] { return GLint{Enabled(GL_LIGHTING)}; }, 1},
      {"colour material", [] { return GLint{Enabled(GL_COLOR_MATERIAL)}; }, 1},
      {"colour material face", [] { return Integer(GL_COLOR_MATERIAL_FACE); }, GL_FRONT_AND_BACK},
      {"colour material parameter", [] { return Integer(GL_COLOR_MATERIAL_PARAMETER); }, GL_AMBIENT_AND_DIFFUSE},
      {"blending", [] { return GLint{Enabled(GL_BLEND)}; }, 1},
      {"blend source", [] { return Integer(GL_BLEND_SRC); }, GL_SRC_ALPHA},
      {"blend destination", [] { return Integer(GL_BLEND_DST); }, GL_ONE_MINUS_SRC_ALPHA},
      {"depth test", [] { return GLint{Enabled(GL_DEPTH_TEST)}; }, 1},
      {"depth function", [] { return Integer(GL_DEPTH_FUNC); }, GL_LESS},
      {"matrix mode", [] { return Integer(GL_MATRIX_MODE); }, GL_MODELVIEW},
      {"texturing (Teksturowanie on)", [] { return GLint{Enabled(GL_TEXTURE_2D)}; }, 1},
      {"fog (Mgla off)", [] { return GLint{Enabled(GL_FOG)}; }, 0},
      {"culling", [] { return GLint{Enabled(GL_CULL_FACE)}; }, 0},
      {"fog mode", [] { return Integer(GL_FOG_MODE); }, GL_LINEAR},
  };
  auto form = MakeForm();
  std::vector<GLint> got;
  std::array<GLfloat, 16> modelView{};
  std::array<GLfloat, 4> ambient{};
  // The scene only collects. The checks follow after the frame, where a failed ASSERT leaves the
  // test itself and not just this lambda.
  form->Scene = [&] {
    for (const auto& c : cases) got.push_back(c.Query());
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient.data());
  };
  form->FCameraR = 6;
  form->FCameraX = 1;
  form->FCameraPhi = 90;
  form->RenderFrame();
  // Guards the indexing below, and also shows that the scene ran exactly once: two runs would have
  // collected twice the number of cases.
  ASSERT_EQ(got.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(got[i], cases[i].Expected) << cases[i].Name;
  EXPECT_FLOAT_EQ(ambient[0], 0.3f);
  // gluLookAt from (0, 0, 6), the pan by X = 1, Phi = 90 about y: x goes to
  // -z, the origin to (1, 0, -6).
  const std::array<float, 16> expected = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, -6, 1};
  // The array is column by column: elements 0 to 2 are where x goes, (0, 0, -1), and 12 to 14
  // where the origin goes, (1, 0, -6). The margin is for the cosine of 90 degrees, which is not
  // exactly 0 in floating point.
  for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(modelView[i], expected[i], 1e-5) << "element " << i;
}

TEST(SceneGlState, TexturingFollowsTeksturowanieAndEndsWithTheScene) {
  auto form = MakeForm();
  // Starts as the opposite of the first expectation, so a scene that never ran would fail it.
  bool texturing = true;
  form->Scene = [&] { texturing = Enabled(GL_TEXTURE_2D); };
  form->SetTeksturowanie(false);
  form->RenderFrame();
  EXPECT_FALSE(texturing);
  form->SetTeksturowanie(true);
  form->RenderFrame();
  EXPECT_TRUE(texturing);
  EXPECT_FALSE(Enabled(GL_TEXTURE_2D)) << "left on after the frame";
}

// What a scene changes stays, into the next frame, except what
// SetupLighting sets again at a size change.
TEST(SceneGlState, WhatTheSceneChangesStaysUntilSetupLightingForItsPart) {
  auto form = MakeForm();
  form->Scene = [] {
    glEnable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
  };
  form->RenderFrame();
  bool culling = false, lighting = true;
  // This second scene only reads, so what it finds was left by the first one, a frame earlier.
  form->Scene = [&] {
    culling = Enabled(GL_CULL_FACE);
    lighting = Enabled(GL_LIGHTING);
  };
  form->RenderFrame();
  EXPECT_TRUE(culling);
  EXPECT_FALSE(lighting);
  // No frame is rendered explicitly after this. `lighting` is still false from the last one and
  // changes only when the scene runs, so the message itself has to lead to a drawn frame.
  form->Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(kFormWidth, kFormHeight));
  EXPECT_TRUE(culling) << "culling is not the framework's";
  EXPECT_TRUE(lighting) << "a size change sets up the lighting again";
}

// The guide's worked example: a square in a display list that names its
// colour as a material, with its own light 0, culling and normalisation,
// as a classic program sets them up; and the two ways the guide gives.
enum class TPort { MaterialAsItWas, ColorInTheList, MaterialWithoutColorMaterial };

class TPortedForm : public TTestForm {
 public:
  using TTestForm::TTestForm;
  TPort Port = TPort::MaterialAsItWas;
  GLuint List = 0;

  // Port must be set before the call, since the list is compiled for one port. A rendering context
  // must exist too; the ASSERT leaves only this method, not the test that calls it.
  void BuildList() {
    ASSERT_TRUE(HasRenderingContext());
    const GLfloat red[4] = {0.8f, 0.1f, 0.1f, 1};
    const GLfloat position[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    // The list's normal is (0, 0, 2). Without normalisation its product with a light direction of
    // (0, 0, 1) would be 2 instead of 1.
    glEnable(GL_NORMALIZE);
    List = glGenLists(1);
    glNewList(List, GL_COMPILE);
    // Decided while the list is compiled: the list holds one of the two calls, with the values of
    // `red` copied into it, so the local array may go afterwards.
    if (Port == TPort::ColorInTheList)
      glColor3fv(red);
    else
      glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, red);
    // The corners run anticlockwise seen from +z, which makes this the front face: culling keeps
    // it, and the GL_FRONT material applies to it.
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 2);
    glVertex3f(-2, -2, 0);
    glVertex3f(2, -2, 0);
    glVertex3f(2, 2, 0);
    glVertex3f(-2, 2, 0);
    glEnd();
    glEndList();
    Scene = [this] {
      // Saves the enable flags alone, so culling and colour material are as before after the pop.
      // A colour set by the list is not among them and stays current.
      glPushAttrib(GL_ENABLE_BIT);
      glEnable(GL_CULL_FACE);
      // While colour material is on, ambient and diffuse follow the current colour and
      // glMaterialfv cannot change them. Off, the list's red takes effect.
      if (Port == TPort::MaterialWithoutColorMaterial) glDisable(GL_COLOR_MATERIAL);
      glCallList(List);
      glPopAttrib();
    };
  }
};

struct TPortCase {
  const char* Name;
  TPort Port;
  bool White;
};

TEST(SceneGlState, APortedDisplayListIsWhiteUntilItsColourIsTheCurrentColour) {
  const TPortCase cases[] = {
      {"glMaterialfv, as the program had it", TPort::MaterialAsItWas, true},
      {"glColor in the list", TPort::ColorInTheList, false},
      {"glMaterialfv with colour material off for the scene", TPort::MaterialWithoutColorMaterial, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto form = MakeForm<TPortedForm>();
    form->Port = c.Port;
    form->BuildList();
    const TOstrelImage frame = form->CaptureFrame();
    ASSERT_FALSE(frame.Empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::uint8_t* p = frame.Pixel(frame.Width / 2, frame.Height / 2);
    const int r = p[0], g = p[1], b = p[2];
    SCOPED_TRACE("centre pixel " + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b));
    if (c.White) {
      EXPECT_GT(r, 200);
      EXPECT_NEAR(g, r, 2);
      EXPECT_NEAR(b, r, 2);
    } else {
      // Red is lit from 0.8 against 0.1 for the others, so a third leaves plenty of room: at r =
      // 180, green and blue must stay below 60.
      EXPECT_GT(r, 150);
      EXPECT_LT(g, r / 3);
      EXPECT_LT(b, r / 3);
    }
  }
}

}  // namespace
