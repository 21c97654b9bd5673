#include "BaselineFrame.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>

#include <array>

namespace {

// The demo's background 0x230000 as the framework converts it.
constexpr float kBackgroundBlue = static_cast<float>(35 * (1.0 / 255.0));

constexpr float kFirstArch[5][3] = {{-1, 0, 0}, {-0.5f, 1, 0}, {0, 0.5f, 0}, {0.5f, 1, 0}, {1, 0, 0}};
constexpr float kTwistedArch[5][3] = {{-1, 0, 0}, {-0.5f, 1, 1}, {0, 0.5f, 0}, {0.5f, 1, -1}, {1, 0, 0}};

constexpr int kRows = 5, kColumns = 6;
using TSurface = std::array<std::array<std::array<float, 3>, kColumns>, kRows>;

// A flat grid at y = -1 with three points raised or lowered.
constexpr TSurface MakeSurface() {
  TSurface q{};
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j < kColumns; ++j) q[i][j] = {static_cast<float>(i - 2) / 2, -1, static_cast<float>(j - 2) / 2};
  q[2][2][1] = 3;
  q[3][2][1] = 4;
  q[0][4][1] = -1.5f;
  return q;
}
constexpr TSurface kSurface = MakeSurface();

}  // namespace

void SetupBaselineState(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const auto aspect = static_cast<float>(static_cast<double>(height) / width);
  glFrustum(-0.1, 0.1, -0.1 * aspect, 0.1 * aspect, 0.3, 100);
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_DEPTH_TEST);

  glEnable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  const GLfloat ambient[4] = {0.3f, 0.3f, 0.3f, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);

  const GLfloat diffuse1[4] = {0.5f, 0.5f, 0.5f, 1};
  glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse1);
  glEnable(GL_LIGHT1);
  // The demo's last lighting set-up at start-up runs after frames that left
  // only the camera in the model-view matrix, so light 4 is placed under it.
  glLoadIdentity();
  gluLookAt(0, 0, 10, 0, 0, 0, 0, 1, 0);
  const GLfloat position4[4] = {0, -10, 10, 1};
  const GLfloat diffuse4[4] = {0.3f, 0.3f, 0.3f, 1};
  const GLfloat specular4[4] = {1, 1, 1, 1};
  glLightfv(GL_LIGHT4, GL_POSITION, position4);
  glLightfv(GL_LIGHT4, GL_DIFFUSE, diffuse4);
  glLightfv(GL_LIGHT4, GL_SPECULAR, specular4);
  glLightf(GL_LIGHT4, GL_SPOT_CUTOFF, 60);
  glEnable(GL_LIGHT4);

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const GLfloat fogColor[4] = {1, 1, 1, 1};
  glFogfv(GL_FOG_COLOR, fogColor);
  glFogf(GL_FOG_START, 0);
  glFogf(GL_FOG_END, 100);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glDisable(GL_FOG);
  glEnable(GL_AUTO_NORMAL);
}

void DrawBaselineScene(const TBaselineCamera& camera) {
  glClearColor(0, 0, kBackgroundBlue, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  gluLookAt(0, 0, 10, 0, 0, 0, 0, 1, 0);
  glTranslatef(camera.X, camera.Y, 0);
  glRotatef(camera.Phi, 0, 1, 0);
  glRotatef(camera.Theta, 1, 0, 0);
  glEnable(GL_TEXTURE_2D);

  // The white arch: stippled control polygon, then 101 evaluated points.
  glColor3f(1, 1, 1);
  glLineStipple(5, 0x5555);
  glEnable(GL_LINE_STIPPLE);
  glBegin(GL_LINE_STRIP);
  for (const auto& p : kFirstArch) glVertex3fv(p);
  glEnd();
  glDisable(GL_LINE_STIPPLE);
  glMap1f(GL_MAP1_VERTEX_3, 0, 100, 3, 5, &kFirstArch[0][0]);
  glEnable(GL_MAP1_VERTEX_3);
  glBegin(GL_LINE_STRIP);
  for (float u = 0; u <= 100; u += 1.0f) glEvalCoord1f(u);
  glEnd();
  glDisable(GL_MAP1_VERTEX_3);

  // The light blue twisted arch, the same way.
  glColor3f(0.5f, 0.5f, 1);
  glLineStipple(5, 0x5555);
  glEnable(GL_LINE_STIPPLE);
  glBegin(GL_LINE_STRIP);
  for (const auto& p : kTwistedArch) glVertex3fv(p);
  glEnd();
  glDisable(GL_LINE_STIPPLE);
  glMap1f(GL_MAP1_VERTEX_3, 0, 100, 3, 5, &kTwistedArch[0][0]);
  glEnable(GL_MAP1_VERTEX_3);
  glBegin(GL_LINE_STRIP);
  for (float u = 0; u <= 100; u += 1.0f) glEvalCoord1f(u);
  glEnd();
  glDisable(GL_MAP1_VERTEX_3);

  // The light cyan surface, with the current normal kept across the mesh
  // as the demo's surface keeps it.
  glColor3f(0.5f, 1, 1);
  glMap2f(GL_MAP2_VERTEX_3, 0, 100, 3, kColumns, 0, 100, 3 * kColumns, kRows, &kSurface[0][0][0]);
  glEnable(GL_MAP2_VERTEX_3);
  GLfloat normal[3];
  glGetFloatv(GL_CURRENT_NORMAL, normal);
  glMapGrid2f(30, 0, 100, 30, 0, 100);
  glEvalMesh2(GL_FILL, 0, 30, 0, 30);
  glNormal3fv(normal);

  glDisable(GL_TEXTURE_2D);
  glFlush();
}

void DrawBaselineFrame(SDL_Window* window, const TBaselineCamera& camera) {
  DrawBaselineScene(camera);
  SDL_GL_SwapWindow(window);
}
