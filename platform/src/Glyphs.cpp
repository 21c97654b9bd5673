// The interface font's glyphs, rasterised through SDL2_ttf in the message
// box's font (BoxFont.h), and a window's pixel ratio.
#include "Glyphs.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstddef>

#include "Backend.h"
#include "BoxFont.h"

// Open hands out a face only once the font path, the TTF use and the font have all been obtained,
// so the other members use FImpl->Font without checking it. Render then turns one code point into
// pen metrics and a tightly packed map of one coverage byte per pixel. WindowPixelRatio shares no
// state with the face.
struct TGlyphFace::TImpl {
  // Declared before Font, so it is destroyed after it: the font is released while Ttf still
  // exists.
  backend::TTtfUse Ttf;
  backend::TFont Font;
};

TGlyphFace::TGlyphFace(std::unique_ptr<TImpl> Impl) : FImpl(std::move(Impl)) {}
TGlyphFace::~TGlyphFace() = default;

std::unique_ptr<TGlyphFace> TGlyphFace::Open(int Pixels) {
  const std::string path = backend::BoxFontPath();
  if (path.empty()) return nullptr;
  auto impl = std::make_unique<TImpl>();
  if (!impl->Ttf.Ok()) return nullptr;
  impl->Font = backend::OpenBoxFont(path, std::max(1, Pixels));
  if (!impl->Font) return nullptr;
  return std::unique_ptr<TGlyphFace>(new TGlyphFace(std::move(impl)));
}

int TGlyphFace::LineHeight() const { return TTF_FontLineSkip(FImpl->Font.get()); }
int TGlyphFace::Ascent() const { return TTF_FontAscent(FImpl->Font.get()); }

// Glyph is reset first, but a failure after the metrics call leaves Advance and Height set, so its
// contents count only when the result is true.
bool TGlyphFace::Render(char32_t CodePoint, TGlyphImage& Glyph) {
  Glyph = {};
  TTF_Font* font = FImpl->Font.get();
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  if (TTF_GlyphMetrics32(font, CodePoint, &minX, &maxX, &minY, &maxY, &advance) != 0) return false;
  Glyph.Advance = advance;
  Glyph.Height = TTF_FontHeight(font);
  if (maxX <= minX || maxY <= minY) return true;  // a space: no ink
  // White on transparent: the alpha channel is the coverage. The surface
  // spans the line's height and starts at the pen, or at the ink where it
  // reaches left of the pen.
  SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, CodePoint, SDL_Color{255, 255, 255, 255});
  if (!rendered) return false;
  // The fixed 32-bit format puts alpha in the top byte of each pixel, which the shift by 24 below
  // relies on.
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (!surface) return false;
  Glyph.Width = surface->w;
  Glyph.Height = surface->h;
  // With minX = -2 the image starts 2 pixels left of the pen; with minX = 3 Left is 0, as the
  // surface already holds the blank columns.
  Glyph.Left = std::min(0, minX);
  Glyph.Coverage.resize(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h));
  SDL_LockSurface(surface);
  for (int y = 0; y < surface->h; ++y) {
    // pitch counts bytes and may exceed 4 * w, so the row is found on a byte pointer.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x)
      Glyph.Coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->w) + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(row[x] >> 24);
  }
  SDL_UnlockSurface(surface);
  SDL_FreeSurface(surface);
  return true;
}

std::string InterfaceFontPath() { return backend::BoxFontPath(); }

// A window 800 wide with a 1600-pixel drawable gives 2.0; without a window or a positive width the
// ratio is 1.
double WindowPixelRatio(HWND hWnd) {
  if (!hWnd || !hWnd->Window) return 1;
  int width = 0, height = 0, drawableWidth = 0, drawableHeight = 0;
  SDL_GetWindowSize(hWnd->Window, &width, &height);
  SDL_GL_GetDrawableSize(hWnd->Window, &drawableWidth, &drawableHeight);
  if (width <= 0 || drawableWidth <= 0) return 1;
  return static_cast<double>(drawableWidth) / width;
}
