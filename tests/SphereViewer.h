// A viewer of one unlit sphere of known bounds, white on black, and the box
// of the lit pixels in its frames: what framing and projection tests
// measure a fitted view with.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>

#include "Ostrel.h"
#include "OstrelImage.h"

inline constexpr double kCentre[3] = {0.5, -0.3, 0.2};
inline constexpr double kRadius = 1.3;
class TSphereViewer : public TOstrel {
 public:
  using TOstrel::TOstrel;
  void Create() override {
    TOstrel::Create();
    SetKolorTla(0);
    SetSceneBounds(kCentre[0], kCentre[1], kCentre[2], kRadius);
  }
  void DrawScene() override {
    glDisable(GL_LIGHTING);
    glColor3ub(255, 255, 255);
    glPushMatrix();
    glTranslated(kCentre[0], kCentre[1], kCentre[2]);
    GLUquadric* q = gluNewQuadric();
    gluSphere(q, kRadius, 48, 24);
    gluDeleteQuadric(q);
    glPopMatrix();
    glEnable(GL_LIGHTING);
  }
};

// The box of the lit pixels: left, top, right, bottom (inclusive); -1s when
// none is.
inline std::array<int, 4> LitBox(const TOstrelImage& image) {
  std::array<int, 4> box{image.Width, image.Height, -1, -1};
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x)
      if (image.Pixel(x, y)[0] > 128) {
        box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
      }
  if (box[2] < 0) box = {-1, -1, -1, -1};
  return box;
}
