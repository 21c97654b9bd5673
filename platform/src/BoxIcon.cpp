/*
 * Draws a message box icon into a new surface by code, without image files. Shapes are tests on
 * points of the unit square, so the same numbers serve at different sizes. For each pixel, the
 * disc's coverage becomes the alpha, and the glyph's coverage blends the disc colour towards
 * white.
 */
#include "BoxIcon.h"

#include <cmath>

#include "Dialogs.h"

namespace backend {

namespace {

// Coverage (0..1) of a pixel by the icon's glyph, sampled 4 x 4. The glyph
// is given as a test of a point in the unit square.
template <class Inside>
float Coverage(int px, int py, int size, Inside inside) {
  int hits = 0;
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx) {
      const double x = (px + (sx + 0.5) / 4.0) / size;
      const double y = (py + (sy + 0.5) / 4.0) / size;
      if (inside(x, y)) ++hits;
    }
  return static_cast<float>(hits) / 16.0f;
}

bool InCircle(double x, double y, double cx, double cy, double r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool InBar(double x, double y, double left, double top, double right, double bottom) {
  return x >= left && x <= right && y >= top && y <= bottom;
}

}  // namespace

SDL_Surface* DrawBoxIcon(UINT type, int size) {
  // RGBA32 fixes the order of the bytes in memory, so p[0] to p[3] below are red, green, blue and
  // alpha on either endianness.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  const UINT kind = type & 0xF0;
  SDL_Color disc{37, 99, 185, 255};
  if (kind == MB_ICONERROR) disc = {200, 45, 40, 255};
  if (kind == MB_ICONWARNING) disc = {222, 150, 20, 255};
  auto glyph = [kind](double x, double y) {
    if (kind == MB_ICONERROR) {
      const double u = x - 0.5, v = y - 0.5;
      const bool inSquare = std::abs(u) <= 0.24 && std::abs(v) <= 0.24;
      // The cross is two bars along the diagonals, where u equals v or -v; the square cuts off
      // their ends.
      return inSquare && (std::abs(u - v) <= 0.09 || std::abs(u + v) <= 0.09);
    }
    if (kind == MB_ICONWARNING) return InBar(x, y, 0.44, 0.2, 0.56, 0.6) || InCircle(x, y, 0.5, 0.74, 0.07);
    return InCircle(x, y, 0.5, 0.26, 0.075) || InBar(x, y, 0.435, 0.4, 0.565, 0.8);
  };
  auto* pixels = static_cast<Uint8*>(s->pixels);
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      const float d = Coverage(px, py, size, [](double x, double y) { return InCircle(x, y, 0.5, 0.5, 0.49); });
      const float g = Coverage(px, py, size, glyph);
      Uint8* p = pixels + std::ptrdiff_t{py} * s->pitch + std::ptrdiff_t{px} * 4;
      // With 8 of 16 samples in the glyph, g is 0.5 and a disc red of 37 becomes 37 + 218 * 0.5 =
      // 146.
      auto mix = [g](Uint8 c) {
        return static_cast<Uint8>(std::lround(static_cast<float>(c) + static_cast<float>(255 - c) * g));
      };
      p[0] = mix(disc.r);
      p[1] = mix(disc.g);
      p[2] = mix(disc.b);
      p[3] = static_cast<Uint8>(std::lround(255 * d));
    }
  return s;
}

}  // namespace backend
