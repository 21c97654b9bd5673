// The section planes' cost: a viewer's frame of a million-triangle sphere
// cut by one plane against a plain program's frame of the same scene with
// glClipPlane, in the same context with the same GL state (the viewer's
// lighting, colour material and blending, texturing off); and the same
// viewer's frame with the cut filled against it open. Pairs in alternating
// blocks (TPairedFrames); glFinish after each frame makes the renderer's
// own work count.
#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BenchSupport.h"
#include "Ostrel.h"

namespace {

constexpr int kWidth = 870, kHeight = 500;
constexpr int kRings = 1000, kSegments = 500;  // 2 x 1000 x 500 = 1 million triangles
constexpr GLdouble kPlane[4] = {-1, 0.2, 0, 0.3};

// The sphere, compiled once into a display list of the current context.
GLuint SphereList() {
  std::vector<GLfloat> vertices;
  vertices.reserve(static_cast<std::size_t>(kRings + 1) * (kSegments + 1) * 3);
  for (int i = 0; i <= kRings; ++i)
    for (int j = 0; j <= kSegments; ++j) {
      const double theta = M_PI * i / kRings, phi = 2 * M_PI * j / kSegments;
      vertices.push_back(static_cast<GLfloat>(std::sin(theta) * std::cos(phi)));
      vertices.push_back(static_cast<GLfloat>(std::cos(theta)));
      vertices.push_back(static_cast<GLfloat>(std::sin(theta) * std::sin(phi)));
    }
  std::vector<GLuint> indices;
  for (int i = 0; i < kRings; ++i)
    for (int j = 0; j < kSegments; ++j) {
      const GLuint a = static_cast<GLuint>(i * (kSegments + 1) + j), b = a + kSegments + 1;
      indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  const GLuint list = glGenLists(1);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, vertices.data());
  glNormalPointer(GL_FLOAT, 0, vertices.data());  // a unit sphere's normals are its points
  glNewList(list, GL_COMPILE);
  glColor3ub(220, 190, 90);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, indices.data());
  glEndList();
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  return list;
}

class TSphereViewer : public TOstrel {
 public:
  TSphereViewer(TComponent* AOwner) : TOstrel(AOwner, Resource()) {}
  static TFormResource Resource() {
    TFormResource r;
    r.Width = kWidth;
    r.Height = kHeight;
    r.Caption = "sections";
    return r;
  }
  void Create() override {
    TOstrel::Create();
    SetTeksturowanie(false);
    ApplyView({3, -35, 20, 0, 0});
  }
  void SetupSceneLights() override {
    const GLfloat position[4] = {0.5f, 1, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
  }
  void DrawScene() override {
    if (!List) List = SphereList();
    glCallList(List);
  }
  // The same frame as a plain program draws it: no framework between.
  void PlainFrame() {
    glViewport(0, 0, ClientWidth(), ClientHeight());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const TFrustum f = ProjectionFrustum(*this, ClientWidth(), ClientHeight());
    glFrustum(f.Left, f.Right, f.Bottom, f.Top, f.Near, f.Far);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    const TOstrelView v = View();
    gluLookAt(0, 0, v.R, 0, 0, 0, 0, 1, 0);
    glRotatef(v.Phi, 0, 1, 0);
    glRotatef(v.Theta, 1, 0, 0);
    glClipPlane(GL_CLIP_PLANE0, kPlane);
    glEnable(GL_CLIP_PLANE0);
    glCallList(List);
    glDisable(GL_CLIP_PLANE0);
    glFlush();
    SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
  }
  GLuint List = 0;
};

TSphereViewer& Viewer() {
  static TSphereViewer* viewer = [] {
    auto* v = NewForm<TSphereViewer>(nullptr);
    v->Show();
    Application->ProcessMessages();
    v->AddSectionPlane(kPlane[0], kPlane[1], kPlane[2], kPlane[3]);
    v->RenderFrame();  // the list compiled
    return v;
  }();
  return *viewer;
}

// One plane, the cut open, against the plain program's glClipPlane.
void OnePlane(benchmark::State& state) {
  TSphereViewer& v = Viewer();
  v.SetSectionCaps(false);
  TPairedFrames frames;
  for (auto _ : state)
    frames.Round(
        [&](bool) {
          v.RenderFrame();
          glFinish();
        },
        [&](bool) {
          v.PlainFrame();
          glFinish();
        });
  frames.Report(state);
}

// One plane with its cut filled, against the same frame with it open.
void Caps(benchmark::State& state) {
  TSphereViewer& v = Viewer();
  const auto frame = [&](bool caps) {
    return [&v, caps](bool) {
      v.SetSectionCaps(caps);  // draws the frame
      glFinish();
    };
  };
  TPairedFrames frames;
  for (auto _ : state) frames.Round(frame(true), frame(false));
  frames.Report(state);
}

BENCHMARK(OnePlane)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Caps)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarkMain(argc, argv); }
