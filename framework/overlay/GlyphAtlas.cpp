// The glyph atlas of a viewer's overlay: every glyph drawn so far, of every
// size, in one alpha texture of the viewer's context. Internal to the
// framework (not installed).
#include "overlay/GlyphAtlas.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

std::uint64_t gRasterised = 0;

}  // namespace

std::uint64_t RasterisedGlyphs() { return gRasterised; }

const TGlyphAtlas::TFaceInfo& TGlyphAtlas::Face(int pixels) {
  auto found = FFaces.find(pixels);
  if (found != FFaces.end()) return found->second;
  TFaceInfo info;
  info.Face = TGlyphFace::Open(pixels);
  if (info.Face) {
    info.LineHeight = info.Face->LineHeight();
    info.Ascent = info.Face->Ascent();
  }
  // A size whose face did not open is stored too, with a null Face, so it is not opened again at
  // each glyph.
  return FFaces.emplace(pixels, std::move(info)).first->second;
}

// Packs boxes on shelves from left to right and downwards; a shelf is as high as its highest box,
// and the atlas doubles when a box does not fit. On failure x and y are not set.
bool TGlyphAtlas::Place(int width, int height, int& x, int& y) {
  constexpr int kLargest = 4096;
  if (FSize == 0) {
    FSize = 256;
    FPixels.assign(static_cast<std::size_t>(FSize) * FSize, 0);
    FResized = true;
  }
  for (;;) {
    if (FShelfX + width > FSize) {  // the next shelf
      FShelfY += FShelfHeight;
      FShelfX = 0;
      FShelfHeight = 0;
    }
    if (width <= FSize && FShelfY + height <= FSize) break;
    if (FSize >= kLargest) return false;
    // Twice the size: the glyphs placed keep their places.
    const int size = FSize * 2;
    // Rows are copied one by one because the row length changes: the pixel at column 3 of row 2
    // moves from index 515 to 1027 when 256 becomes 512.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size, 0);
    for (int row = 0; row < FSize; ++row)
      std::memcpy(&pixels[static_cast<std::size_t>(row) * size], &FPixels[static_cast<std::size_t>(row) * FSize],
                  static_cast<std::size_t>(FSize));
    FPixels = std::move(pixels);
    FSize = size;
    FResized = true;
  }
  x = FShelfX;
  y = FShelfY;
  // A 10 x 12 glyph at (0, 0) puts the next one at x = 11 and the following shelf at y = 13 or
  // lower down.
  FShelfX += width + 1;  // a blank column between glyphs
  FShelfHeight = std::max(FShelfHeight, height + 1);
  return true;
}

const TGlyphAtlas::TGlyph* TGlyphAtlas::Glyph(int pixels, char32_t codePoint) {
  // The common letters of a size through a table, the rest through the map.
  std::vector<const TGlyph*>* table = nullptr;
  if (codePoint < kTableSize) {
    table = &FTables[pixels];
    if (table->empty()) table->resize(kTableSize, nullptr);
    // Null stands for not yet tried and for failed alike, so a failed glyph is tried again on the
    // next call.
    if (const TGlyph* known = (*table)[codePoint]) return known;
  }
  const TGlyph* glyph = Rasterise(pixels, codePoint);
  // The table points into FGlyphs, so entries there must stay where they are while the table is in
  // use.
  if (table) (*table)[codePoint] = glyph;
  return glyph;
}

const TGlyphAtlas::TGlyph* TGlyphAtlas::Rasterise(int pixels, char32_t codePoint) {
  const auto key = std::make_pair(pixels, codePoint);
  auto found = FGlyphs.find(key);
  if (found != FGlyphs.end()) return &found->second;
  const TFaceInfo& face = Face(pixels);
  if (!face.Face) return nullptr;
  TGlyphImage image;
  // A glyph that does not render is replaced by the replacement character, stored under the code
  // point asked for.
  if (!face.Face->Render(codePoint, image) && !face.Face->Render(0xFFFD, image)) return nullptr;
  ++gRasterised;
  // Only the ink's box goes into the atlas: the fewer pixels a quad
  // covers, the less each frame blends.
  int inkLeft = image.Width, inkRight = 0, inkTop = image.Height, inkBottom = 0;
  for (int row = 0; row < image.Height; ++row)
    for (int column = 0; column < image.Width; ++column)
      if (image.Coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(image.Width) +
                         static_cast<std::size_t>(column)] != 0) {
        // Right and bottom lie one past the ink: ink in columns 2 to 6 gives 2 and 7, a width of
        // 5.
        inkLeft = std::min(inkLeft, column);
        inkRight = std::max(inkRight, column + 1);
        inkTop = std::min(inkTop, row);
        inkBottom = std::max(inkBottom, row + 1);
      }
  TGlyph glyph;
  glyph.Advance = image.Advance;
  if (inkRight > inkLeft && inkBottom > inkTop) {
    glyph.Width = inkRight - inkLeft;
    glyph.Height = inkBottom - inkTop;
    glyph.Left = image.Left + inkLeft;
    glyph.Top = inkTop;
    if (!Place(glyph.Width, glyph.Height, glyph.X, glyph.Y)) return nullptr;
    for (int row = 0; row < glyph.Height; ++row)
      std::memcpy(&FPixels[static_cast<std::size_t>(glyph.Y + row) * FSize + static_cast<std::size_t>(glyph.X)],
                  &image.Coverage[static_cast<std::size_t>(inkTop + row) * static_cast<std::size_t>(image.Width) +
                                  static_cast<std::size_t>(inkLeft)],
                  static_cast<std::size_t>(glyph.Width));
    // An empty range is replaced, not widened, since a minimum with its 0 would stretch it to the
    // top row.
    if (FDirtyBottom <= FDirtyTop) {
      FDirtyTop = glyph.Y;
      FDirtyBottom = glyph.Y + glyph.Height;
    } else {
      FDirtyTop = std::min(FDirtyTop, glyph.Y);
      FDirtyBottom = std::max(FDirtyBottom, glyph.Y + glyph.Height);
    }
  }
  return &FGlyphs.emplace(key, glyph).first->second;
}

void TGlyphAtlas::Upload() {
  if (FSize == 0) Place(0, 0, FShelfX, FShelfY);  // an empty atlas still has a texture
  if (FTexture == 0) {
    glGenTextures(1, &FTexture);
    FResized = true;
  }
  glBindTexture(GL_TEXTURE_2D, FTexture);
  if (FResized) {
    // The default minifying filter needs mipmaps, which this texture does not have.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, FSize, FSize, 0, GL_ALPHA, GL_UNSIGNED_BYTE, FPixels.data());
  } else if (FDirtyBottom > FDirtyTop) {
    // Whole rows go up, as wide as the atlas, so the data is read with no row length or skip set.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, FDirtyTop, FSize, FDirtyBottom - FDirtyTop, GL_ALPHA, GL_UNSIGNED_BYTE,
                    &FPixels[static_cast<std::size_t>(FDirtyTop) * FSize]);
  }
  FResized = false;
  FDirtyTop = FDirtyBottom = 0;
}
