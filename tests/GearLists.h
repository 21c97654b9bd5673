// Three toothed wheels drawn as a program of the fixed-function era draws
// them: each compiled once into a display list whose vertices mix kinds of
// primitive with no state change between (quad strips for the faces' rings
// and the bands, quads for the teeth), unlit, one colour a wheel. Mesa 22.3
// faults when such a list is played back in selection or feedback mode, so
// this is the scene a viewer must be able to Shift + click without asking
// for picking. TWheelLists::Draw draws the wheels from the lists or the
// same wheels without them (what a viewer's DrawSceneForPick draws), named
// 1, 2 and 3 with glLoadName alone, on the slot a pick pushes.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cmath>

namespace gear_lists {

struct TWheel {
  float Hole, Root, Tip;  // radii: the axle's hole, the teeth's root, their tips
  float Thickness;
  int Teeth;
  float X, Y;  // the centre, in the plane z = 0
  std::array<float, 3> Colour;
};

inline const std::array<TWheel, 3>& Wheels() {
  static const std::array<TWheel, 3> wheels = {{
      {0.8f, 3.3f, 4.0f, 1.0f, 18, -3.0f, -2.0f, {0.8f, 0.1f, 0.0f}},
      {0.4f, 1.6f, 2.3f, 2.0f, 9, 3.2f, -2.0f, {0.0f, 0.8f, 0.2f}},
      {1.1f, 1.6f, 2.3f, 0.5f, 9, -3.0f, 4.3f, {0.2f, 0.2f, 1.0f}},
  }};
  return wheels;
}

// One face of a wheel, at z, facing +z (front) or -z.
inline void WheelFace(const TWheel& w, float z, bool front) {
  const float pi = 3.14159265f;
  const float sector = 2 * pi / static_cast<float>(w.Teeth);
  // The ring between the hole and the teeth's root.
  glBegin(GL_QUAD_STRIP);
  for (int i = 0; i <= w.Teeth; ++i) {
    const float a = static_cast<float>(front ? i : w.Teeth - i) * sector;
    glVertex3f(w.Hole * std::cos(a), w.Hole * std::sin(a), z);
    glVertex3f(w.Root * std::cos(a), w.Root * std::sin(a), z);
  }
  glEnd();
  // The teeth: a trapezium in each sector's first half.
  glBegin(GL_QUADS);
  for (int i = 0; i < w.Teeth; ++i) {
    const float a = static_cast<float>(i) * sector;
    const float corners[4] = {a, a + sector / 8, a + sector * 3 / 8, a + sector / 2};
    const float radii[4] = {w.Root, w.Tip, w.Tip, w.Root};
    for (int k = 0; k < 4; ++k) {
      const int c = front ? k : 3 - k;
      glVertex3f(radii[c] * std::cos(corners[c]), radii[c] * std::sin(corners[c]), z);
    }
  }
  glEnd();
}

// A whole wheel about its own centre: both faces, the teeth's outer band
// and the hole's inner band.
inline void WheelGeometry(const TWheel& w) {
  const float pi = 3.14159265f;
  const float half = w.Thickness / 2;
  WheelFace(w, half, true);
  WheelFace(w, -half, false);
  glBegin(GL_QUAD_STRIP);
  const int steps = w.Teeth * 4;
  for (int i = 0; i <= steps; ++i) {
    const float a = static_cast<float>(i) * 2 * pi / static_cast<float>(steps);
    const float r = (i % 4 == 1 || i % 4 == 2) ? w.Tip : w.Root;
    glVertex3f(r * std::cos(a), r * std::sin(a), half);
    glVertex3f(r * std::cos(a), r * std::sin(a), -half);
  }
  glEnd();
  glBegin(GL_QUAD_STRIP);
  for (int i = 0; i <= w.Teeth; ++i) {
    const float a = static_cast<float>(i) * 2 * pi / static_cast<float>(w.Teeth);
    glVertex3f(w.Hole * std::cos(a), w.Hole * std::sin(a), -half);
    glVertex3f(w.Hole * std::cos(a), w.Hole * std::sin(a), half);
  }
  glEnd();
}

// The three wheels' display lists, compiled in the current context.
class TWheelLists {
 public:
  void Compile() {
    FFirst = glGenLists(3);
    for (GLuint i = 0; i < 3; ++i) {
      const TWheel& w = Wheels()[i];
      glNewList(FFirst + i, GL_COMPILE);
      glColor3fv(w.Colour.data());
      WheelGeometry(w);
      glEndList();
    }
  }
  // Each wheel at its place, named i + 1; from the lists, or drawn again.
  void Draw(bool Lists) const {
    for (GLuint i = 0; i < 3; ++i) {
      const TWheel& w = Wheels()[i];
      glPushMatrix();
      glTranslatef(w.X, w.Y, 0);
      glLoadName(i + 1);  // on the slot a pick pushes; nothing in a frame
      if (Lists) {
        glCallList(FFirst + i);
      } else {
        glColor3fv(w.Colour.data());
        WheelGeometry(w);
      }
      glPopMatrix();
    }
  }
  GLuint First() const { return FFirst; }

 private:
  GLuint FFirst = 0;
};

}  // namespace gear_lists
