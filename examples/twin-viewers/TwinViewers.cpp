#include "TwinViewers.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

TSurfaceViewer* SurfaceView = nullptr;
TWireViewer* WireView = nullptr;

namespace {

// The torus both windows show, as gSegments x gSegments quads.
int gSegments = 24;

// The torus at grid point (i, j): its position, and its unit normal.
void TorusVertex(int i, int j) {
  constexpr double kRing = 1.2, kTube = 0.5;
  const double u = 2 * std::numbers::pi * i / gSegments;
  const double v = 2 * std::numbers::pi * j / gSegments;
  glNormal3d(std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u));
  glVertex3d((kRing + kTube * std::cos(v)) * std::cos(u), kTube * std::sin(v),
             (kRing + kTube * std::cos(v)) * std::sin(u));
}

// A window's placement and caption; key preview on, for OnKeyDown.
TFormResource Window(int left, const char* caption) {
  TFormResource r(left, 60, 560, 480, caption);
  r.KeyPreview = true;
  return r;
}

// + and - make the mesh finer or coarser; both windows show it at once.
// True when taken.
bool MeshKey(WORD key) {
  if (key == VK_OEM_PLUS || key == VK_ADD)
    gSegments = std::min(gSegments * 2, 192);
  else if (key == VK_OEM_MINUS || key == VK_SUBTRACT)
    gSegments = std::max(gSegments / 2, 6);
  else
    return false;
  if (SurfaceView) SurfaceView->RenderFrame();
  if (WireView) WireView->RenderFrame();
  return true;
}

}  // namespace

TSurfaceViewer::TSurfaceViewer(TComponent* Owner) : TOstrel(Owner, Window(40, "Torus: powierzchnia")) {
  SurfaceView = this;
  OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
    if (MeshKey(Key)) return;
    if (Key == 'S') {
      if (FRotationTimer->Enabled())
        FRotationTimer->SetEnabled(false);
      else
        StartFreeRotation(4, 1, 0);
    }
  };
}

TSurfaceViewer::~TSurfaceViewer() {
  if (SurfaceView == this) SurfaceView = nullptr;
}

void TSurfaceViewer::Create() {
  TOstrel::Create();
  SetCaption("Torus: powierzchnia");
  SetKolorTla(0x301808);
  StartFreeRotation(4, 1, 0);  // no damping: it turns until a click stops it
}

void TSurfaceViewer::DrawScene() {
  glColor3f(0.95f, 0.6f, 0.2f);
  for (int i = 0; i < gSegments; ++i) {
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j <= gSegments; ++j) {
      TorusVertex(i, j);
      TorusVertex(i + 1, j);
    }
    glEnd();
  }
}

void TSurfaceViewer::SetupSceneLights() {
  const GLfloat position[] = {2, 3, 4, 0};  // far away, above and in front
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glEnable(GL_LIGHT0);
}

TWireViewer::TWireViewer(TComponent* Owner) : TOstrel(Owner, Window(640, "Torus: siatka")) {
  WireView = this;
  OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
    if (MeshKey(Key)) return;
    if (Key == 'A') {
      ShowAxes = !ShowAxes;
      RenderFrame();
    }
  };
}

TWireViewer::~TWireViewer() {
  if (WireView == this) WireView = nullptr;
}

void TWireViewer::Create() {
  TOstrel::Create();
  SetCaption("Torus: siatka");
  ShowAxes = true;
  FCameraTheta = 30;  // seen from a little above
  RenderFrame();
}

void TWireViewer::SetupLighting() {
  TOstrel::SetupLighting();
  glDisable(GL_LIGHTING);
}

void TWireViewer::DrawScene() {
  glColor3f(0.3f, 1, 0.5f);
  for (int i = 0; i < gSegments; ++i) {  // the rings round the tube
    glBegin(GL_LINE_LOOP);
    for (int j = 0; j < gSegments; ++j) TorusVertex(i, j);
    glEnd();
  }
  for (int j = 0; j < gSegments; ++j) {  // the circles along it
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < gSegments; ++i) TorusVertex(i, j);
    glEnd();
  }
}

void TWireViewer::WndProc(TMessage& Message) {
  TOstrel::WndProc(Message);  // Escape and the close button hide the window;
  if (Message.Msg == WM_CLOSE || (Message.Msg == WM_KEYDOWN && Message.WParam == VK_ESCAPE))
    Release();  // this viewer goes for good once the message is done
}
