// The overlay's text cache: glyphs rasterised once into coverage, lines
// composed from them into one alpha texture, shelves of the texture given
// way by how lately they were drawn, and every frame's texts drawn in one
// vertex array (or in a few batches when they do not fit the texture).
#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "Glyphs.h"
#include "overlay/OstrelTextCache.h"

namespace {

std::uint64_t gRasterised = 0;
std::uint64_t gComposed = 0;
TTextCache::TUse gLastUse;

// Shelf heights: a line goes into a shelf a little taller than it at most.
int ShelfHeight(int height) {
  if (height <= 16) return (height + 3) / 4 * 4;
  if (height <= 64) return (height + 7) / 8 * 8;
  return (height + 15) / 16 * 16;
}

constexpr int kSolid = 4;  // the full-coverage square at (0, 0) boxes are drawn from

}  // namespace

// The next code point of a UTF-8 text; a malformed sequence gives U+FFFD
// and moves on by one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  int length = 0;
  char32_t code = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07u;
  } else {
    ++pos;
    return 0xFFFD;
  }
  if (pos + static_cast<std::size_t>(length) > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    code = (code << 6) | (next & 0x3Fu);
  }
  static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += static_cast<std::size_t>(length);
  return code;
}

std::uint64_t RasterisedGlyphs() { return gRasterised; }
std::uint64_t ComposedLines() { return gComposed; }
TTextCache::TUse LastTextCacheUse() { return gLastUse; }

// A glyph's ink: its coverage, trimmed to the pixels with any, placed from
// the pen and the line's top.
struct TTextCache::TGlyph {
  int Width = 0, Height = 0;
  int Left = 0, Top = 0;
  int Advance = 0;
  std::vector<std::uint8_t> Coverage;
  std::uint64_t LastFrame = 0;
  bool Known = false;  // false: the font gives nothing for it
};

// A line of text at one size: how far it moves the pen, its ink's box and
// the parts of it in the texture.
struct TTextCache::TLine {
  int Advance = 0;
  int Left = 0, Top = 0, Width = 0, Height = 0;  // the ink, from the pen's origin and the line's top
  struct TSegment {
    int Offset = 0, Width = 0;  // columns of the ink
    int X = 0, Y = 0;           // where they are in the texture
    std::uint64_t Shelf = 0;    // 0: not in the texture
  };
  std::vector<TSegment> Segments;
  std::vector<char32_t> Glyphs;  // those with ink, with the pen's place of each
  std::vector<int> Pens;
  std::uint64_t LastFrame = 0;
  int Pixels = 0;
};

// A band of the texture's rows: a shelf lines of about its height are put
// on from the left, or free rows.
struct TTextCache::TShelf {
  int Y = 0, Height = 0;
  int X = 0;             // the first free column
  std::uint64_t Id = 0;  // 0: free
  std::uint64_t LastBatch = 0;
  std::uint64_t LastFrame = 0;
};

TTextCache::TTextCache() = default;
TTextCache::~TTextCache() = default;  // the texture goes with its context

TGlyphFace* TTextCache::Face(int pixels) {
  auto found = FFaces.find(pixels);
  if (found == FFaces.end()) {
    if (FFaces.size() >= kMostFaces) {
      auto oldest = std::min_element(FFaces.begin(), FFaces.end(),
                                     [](const auto& a, const auto& b) { return a.second.LastUse < b.second.LastUse; });
      FFaces.erase(oldest);
    }
    found = FFaces.emplace(pixels, TFace{TGlyphFace::Open(pixels), 0}).first;
  }
  found->second.LastUse = ++FFaceUses;
  return found->second.Face.get();
}

TTextCache::TMetrics TTextCache::Metrics(int pixels) {
  auto found = FMetrics.find(pixels);
  if (found != FMetrics.end()) return found->second;
  TMetrics metrics;
  if (TGlyphFace* face = Face(pixels)) {
    metrics.LineHeight = face->LineHeight();
    metrics.Ascent = face->Ascent();
  }
  return FMetrics.emplace(pixels, metrics).first->second;
}

TTextCache::TGlyph* TTextCache::Glyph(int pixels, char32_t codePoint) {
  const std::uint64_t key = (static_cast<std::uint64_t>(pixels) << 32) | codePoint;
  auto found = FGlyphs.find(key);
  if (found != FGlyphs.end()) {
    found->second->LastFrame = FFrame;
    return found->second.get();
  }
  auto glyph = std::make_unique<TGlyph>();
  glyph->LastFrame = FFrame;
  TGlyphImage image;
  TGlyphFace* face = Face(pixels);
  if (face && (face->Render(codePoint, image) || face->Render(0xFFFD, image))) {
    ++gRasterised;
    glyph->Known = true;
    glyph->Advance = image.Advance;
    // Only the ink is kept and drawn: the fewer pixels a quad covers, the
    // less each frame blends.
    int inkLeft = image.Width, inkRight = 0, inkTop = image.Height, inkBottom = 0;
    for (int row = 0; row < image.Height; ++row)
      for (int column = 0; column < image.Width; ++column)
        if (image.Coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(image.Width) +
                           static_cast<std::size_t>(column)] != 0) {
          inkLeft = std::min(inkLeft, column);
          inkRight = std::max(inkRight, column + 1);
          inkTop = std::min(inkTop, row);
          inkBottom = std::max(inkBottom, row + 1);
        }
    if (inkRight > inkLeft && inkBottom > inkTop) {
      glyph->Width = inkRight - inkLeft;
      glyph->Height = inkBottom - inkTop;
      glyph->Left = image.Left + inkLeft;
      glyph->Top = inkTop;
      glyph->Coverage.resize(static_cast<std::size_t>(glyph->Width) * static_cast<std::size_t>(glyph->Height));
      for (int row = 0; row < glyph->Height; ++row)
        std::memcpy(&glyph->Coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(glyph->Width)],
                    &image.Coverage[static_cast<std::size_t>(inkTop + row) * static_cast<std::size_t>(image.Width) +
                                    static_cast<std::size_t>(inkLeft)],
                    static_cast<std::size_t>(glyph->Width));
    }
  }
  FGlyphBytes += glyph->Coverage.size() + sizeof(TGlyph);
  return FGlyphs.emplace(key, std::move(glyph)).first->second.get();
}

TTextCache::TLine& TTextCache::Line(int pixels, std::string_view text) {
  FKey.assign(reinterpret_cast<const char*>(&pixels), sizeof pixels);
  FKey.append(text);
  auto found = FLines.find(FKey);
  if (found != FLines.end()) {
    found->second->LastFrame = FFrame;
    return *found->second;
  }
  auto line = std::make_unique<TLine>();
  line->LastFrame = FFrame;
  line->Pixels = pixels;
  int pen = 0, left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
  int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t code = NextCodePoint(text, pos);
    const TGlyph* glyph = Glyph(pixels, code);
    if (!glyph->Known) continue;
    if (glyph->Width > 0) {
      line->Glyphs.push_back(code);
      line->Pens.push_back(pen);
      left = std::min(left, pen + glyph->Left);
      right = std::max(right, pen + glyph->Left + glyph->Width);
      top = std::min(top, glyph->Top);
      bottom = std::max(bottom, glyph->Top + glyph->Height);
    }
    pen += glyph->Advance;
  }
  line->Advance = pen;
  if (right > left) {
    line->Left = left;
    line->Top = top;
    line->Width = right - left;
    line->Height = bottom - top;
    for (int offset = 0; offset < line->Width; offset += kLongestSegment)
      line->Segments.push_back({offset, std::min(kLongestSegment, line->Width - offset)});
  }
  return *FLines.emplace(FKey, std::move(line)).first->second;
}

int TTextCache::LineWidth(int pixels, std::string_view line) { return Line(pixels, line).Advance; }

// The line's coverage into FScratch, its ink's rows one after the other.
// Where two glyphs' ink meets, the coverage is what drawing one over the
// other would give.
void TTextCache::Compose(const TLine& line) {
  ++gComposed;
  FScratch.assign(static_cast<std::size_t>(line.Width) * static_cast<std::size_t>(line.Height), 0);
  for (std::size_t i = 0; i < line.Glyphs.size(); ++i) {
    const TGlyph& glyph = *Glyph(line.Pixels, line.Glyphs[i]);
    const int x0 = line.Pens[i] + glyph.Left - line.Left, y0 = glyph.Top - line.Top;
    for (int row = 0; row < glyph.Height; ++row) {
      std::uint8_t* to = &FScratch[static_cast<std::size_t>(y0 + row) * static_cast<std::size_t>(line.Width) +
                                   static_cast<std::size_t>(x0)];
      const std::uint8_t* from = &glyph.Coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(glyph.Width)];
      for (int column = 0; column < glyph.Width; ++column) {
        const unsigned a = to[column], b = from[column];
        to[column] = static_cast<std::uint8_t>(a + b - (a * b + 127) / 255);
      }
    }
  }
}

void TTextCache::NewTexture(int size) {
  FSize = size;
  FShelves.clear();
  FLiveShelves.clear();
  if (FTexture == 0) glGenTextures(1, &FTexture);
  glBindTexture(GL_TEXTURE_2D, FTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, size, size, 0, GL_ALPHA, GL_UNSIGNED_BYTE, nullptr);
  const std::vector<std::uint8_t> solid(std::size_t{kSolid} * kSolid, 255);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSolid, kSolid, GL_ALPHA, GL_UNSIGNED_BYTE, solid.data());
  // The solid square's rows are a shelf of their own that never gives way.
  TShelf solidShelf{0,
                    kSolid,
                    kSolid + 1,
                    FNextShelf++,
                    std::numeric_limits<std::uint64_t>::max(),
                    std::numeric_limits<std::uint64_t>::max()};
  FLiveShelves[solidShelf.Id] = &(FShelves[0] = solidShelf);
  FShelves[kSolid] = TShelf{kSolid, size - kSolid, 0, 0, 0, 0};
}

bool TTextCache::Place(int width, int height, int& x, int& y, std::uint64_t& shelf) {
  const int wanted = ShelfHeight(height);
  for (;;) {
    // A shelf of that height with room, or free rows enough for a new one.
    for (auto& [top, s] : FShelves) {
      if (s.Id != 0 && s.Height == wanted && s.X + width <= FSize) {
        x = s.X;
        y = s.Y;
        s.X += width + 1;  // a blank column between lines
        s.LastBatch = FBatch;
        s.LastFrame = FFrame;
        shelf = s.Id;
        return true;
      }
    }
    for (auto& [top, s] : FShelves) {
      if (s.Id == 0 && s.Height >= wanted) {
        if (s.Height > wanted) FShelves[top + wanted] = TShelf{top + wanted, s.Height - wanted, 0, 0, 0, 0};
        s.Height = wanted;
        s.Id = FNextShelf++;
        s.X = 0;
        FLiveShelves[s.Id] = &s;
        break;
      }
    }
    if (std::any_of(FShelves.begin(), FShelves.end(),
                    [&](const auto& e) { return e.second.Id != 0 && e.second.Height == wanted && e.second.X == 0; }))
      continue;
    // The shelf drawn least lately, of those not in this batch, gives way.
    TShelf* oldest = nullptr;
    for (auto& [top, s] : FShelves)
      if (s.Id != 0 && s.Y != 0 && s.LastBatch != FBatch && (!oldest || s.LastFrame < oldest->LastFrame)) oldest = &s;
    if (!oldest) return false;
    FLiveShelves.erase(oldest->Id);
    oldest->Id = 0;
    // Free rows next to each other are one band.
    for (auto s = FShelves.begin(); s != FShelves.end();) {
      auto next = std::next(s);
      if (next != FShelves.end() && s->second.Id == 0 && next->second.Id == 0) {
        s->second.Height += next->second.Height;
        FShelves.erase(next);
      } else {
        s = next;
      }
    }
  }
}

void TTextCache::BeginFrame() {
  ++FFrame;
  FBatches = 0;
  FBound = false;
}

// The texture bound (made on first use) once in each frame's pass, before
// the first line is uploaded into it.
void TTextCache::BindTexture() {
  if (FBound) return;
  FBound = true;
  if (FTexture == 0 || FSize == 0)
    NewTexture(kFirstTextureSize);
  else
    glBindTexture(GL_TEXTURE_2D, FTexture);
}

void TTextCache::AddLine(int pixels, std::string_view text, int x, int y, const std::array<GLfloat, 4>& color) {
  TLine& line = Line(pixels, text);
  if (line.Segments.empty()) return;
  BindTexture();
  bool composed = false;
  for (TLine::TSegment& segment : line.Segments) {
    auto shelf = FLiveShelves.find(segment.Shelf);
    if (segment.Shelf == 0 || shelf == FLiveShelves.end()) {
      if (!composed) {
        Compose(line);
        composed = true;
      }
      segment.Shelf = 0;
      while (!Place(segment.Width, line.Height, segment.X, segment.Y, segment.Shelf)) {
        // Full with this batch's lines: they are drawn, and the texture
        // (twice as large while it may grow) is used again from the top.
        Flush();
        ++FBatch;
        NewTexture(std::min(FSize * 2, kLargestTextureSize));
      }
      glPixelStorei(GL_UNPACK_ROW_LENGTH, line.Width);
      glPixelStorei(GL_UNPACK_SKIP_PIXELS, segment.Offset);
      glTexSubImage2D(GL_TEXTURE_2D, 0, segment.X, segment.Y, segment.Width, line.Height, GL_ALPHA, GL_UNSIGNED_BYTE,
                      FScratch.data());
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    } else {
      shelf->second->LastBatch = FBatch;
      shelf->second->LastFrame = FFrame;
    }
    const float scale = 1.0f / static_cast<float>(FSize);
    const auto& [r, g, b, a] = color;
    // One quad for the segment: fewer, larger quads cost less than one for
    // each glyph's ink, blank pixels between glyphs and all.
    const auto x0 = static_cast<float>(x + line.Left + segment.Offset), y0 = static_cast<float>(y + line.Top);
    const float x1 = x0 + static_cast<float>(segment.Width), y1 = y0 + static_cast<float>(line.Height);
    const float s0 = static_cast<float>(segment.X) * scale, t0 = static_cast<float>(segment.Y) * scale;
    const float s1 = static_cast<float>(segment.X + segment.Width) * scale;
    const float t1 = static_cast<float>(segment.Y + line.Height) * scale;
    FVertices.insert(FVertices.end(), {s0, t0, r, g, b, a, x0, y0, s0, t1, r, g, b, a, x0, y1,
                                       s1, t1, r, g, b, a, x1, y1, s1, t0, r, g, b, a, x1, y0});
  }
}

void TTextCache::AddBox(int x0, int y0, int x1, int y1, const std::array<GLfloat, 4>& color) {
  BindTexture();
  const float s = static_cast<float>(kSolid) / 2 / static_cast<float>(FSize);
  const auto [r, g, b, a] = color;
  const auto fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0);
  const auto fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
  FVertices.insert(FVertices.end(), {s, s, r, g, b, a, fx0, fy0, s, s, r, g, b, a, fx0, fy1,
                                     s, s, r, g, b, a, fx1, fy1, s, s, r, g, b, a, fx1, fy0});
}

void TTextCache::Flush() {
  if (FVertices.empty()) return;
  ++FBatches;
  glBindTexture(GL_TEXTURE_2D, FTexture);
  constexpr GLsizei kStride = 8 * sizeof(GLfloat);
  glTexCoordPointer(2, GL_FLOAT, kStride, FVertices.data());
  glColorPointer(4, GL_FLOAT, kStride, FVertices.data() + 2);
  glVertexPointer(2, GL_FLOAT, kStride, FVertices.data() + 6);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_INDEX_ARRAY);
  glDisableClientState(GL_EDGE_FLAG_ARRAY);
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(FVertices.size() / 8));
  FVertices.clear();
}

void TTextCache::EndFrame() {
  // Beyond their bounds, the glyphs and lines used least lately go, down
  // to three quarters of the bound. A line keeps its place in the texture
  // without its glyphs; they are rasterised again only to compose it again.
  if (FGlyphBytes > kGlyphBytes) {
    // This frame's glyphs last: while it was drawn they all stayed.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> old;  // last frame, key
    for (const auto& [key, glyph] : FGlyphs) old.emplace_back(glyph->LastFrame, key);
    std::sort(old.begin(), old.end());
    for (const auto& [frame, key] : old) {
      if (FGlyphBytes <= kGlyphBytes / 4 * 3) break;
      auto found = FGlyphs.find(key);
      FGlyphBytes -= found->second->Coverage.size() + sizeof(TGlyph);
      FGlyphs.erase(found);
    }
  }
  if (FLines.size() > kMostLines) {
    std::vector<std::pair<std::uint64_t, const std::string*>> old;
    for (const auto& [key, line] : FLines)
      if (line->LastFrame != FFrame) old.emplace_back(line->LastFrame, &key);
    std::sort(old.begin(), old.end());
    std::vector<std::string> keys;
    for (const auto& [frame, key] : old) {
      if (FLines.size() - keys.size() <= kMostLines / 4 * 3) break;
      keys.push_back(*key);
    }
    for (const std::string& key : keys) FLines.erase(key);
  }
  gLastUse = Use();
}

TTextCache::TUse TTextCache::Use() const {
  return {FGlyphBytes, FGlyphs.size(), FFaces.size(), FLines.size(), FSize, FBatches};
}
