// glut_peer: the peer of the pointer-flood benchmark, a freeglut program
// written the idiomatic way that draws the demo's scene (the baseline
// frame's GL calls). A right drag pans the scene by the pointer's offset
// from the press over 75 pixels a scene unit, as the demo's right drag does:
// the motion callback records the position and asks for a redisplay with
// glutPostRedisplay, and the display callback draws one frame and swaps.
// freeglut runs the display callback once the pending events are handled,
// however many redisplays they asked for.
//
//   glut_peer [--size WIDTHxHEIGHT] [--position X,Y]
//
//   --size      the client size, 870x500 unless given
//   --position  where the window is asked to go, 193,169 unless given
//
// It runs until it is closed (its window closed, or a signal).
#include <GL/freeglut.h>

#include <cstdio>
#include <string>

#include "BaselineFrame.h"

namespace {

struct TPeer {
  TBaselineCamera Camera;  // with the committed pan
  float DragX = 0, DragY = 0;
  int StartX = 0, StartY = 0;
  bool Panning = false;
};

TPeer gPeer;

// The sum of two floats, evaluated in double and rounded, as the demo sums
// its committed and drag pan.
float Sum(float a, float b) { return static_cast<float>(static_cast<double>(a) + b); }

void Display() {
  TBaselineCamera camera = gPeer.Camera;
  camera.X = Sum(camera.X, gPeer.DragX);
  camera.Y = Sum(camera.Y, gPeer.DragY);
  DrawBaselineScene(camera);
  glutSwapBuffers();
}

void Reshape(int width, int height) { SetupBaselineState(width, height > 0 ? height : 1); }

void Mouse(int button, int state, int x, int y) {
  if (button != GLUT_RIGHT_BUTTON) return;
  if (state == GLUT_DOWN) {
    gPeer.StartX = x;
    gPeer.StartY = y;
    gPeer.Panning = true;
    return;
  }
  if (!gPeer.Panning) return;
  gPeer.Camera.X = Sum(gPeer.Camera.X, gPeer.DragX);
  gPeer.Camera.Y = Sum(gPeer.Camera.Y, gPeer.DragY);
  gPeer.DragX = gPeer.DragY = 0;
  gPeer.Panning = false;
}

void Motion(int x, int y) {
  if (!gPeer.Panning) return;
  gPeer.DragX = static_cast<float>((x - gPeer.StartX) / 75.0);
  gPeer.DragY = static_cast<float>(-(y - gPeer.StartY) / 75.0);
  glutPostRedisplay();
}

}  // namespace

int main(int argc, char** argv) {
  glutInit(&argc, argv);
  int width = 870, height = 500, x = 193, y = 169;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    bool ok = i + 1 < argc;
    if (ok && arg == "--size")
      ok = std::sscanf(argv[++i], "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
    else if (ok && arg == "--position")
      ok = std::sscanf(argv[++i], "%d,%d", &x, &y) == 2;
    else
      ok = false;
    if (!ok) {
      std::fprintf(stderr, "usage: glut_peer [--size WIDTHxHEIGHT] [--position X,Y]\n");
      return 2;
    }
  }
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(width, height);
  glutInitWindowPosition(x, y);
  glutCreateWindow("glut_peer");
  glutDisplayFunc(Display);
  glutReshapeFunc(Reshape);
  glutMouseFunc(Mouse);
  glutMotionFunc(Motion);
  glutMainLoop();
  return 0;
}
