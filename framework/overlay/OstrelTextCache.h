// The overlay's text cache: the glyphs, faces and lines of text a viewer's
// overlay draws, each bounded. Internal to the framework (not installed).
#pragma once

#include <GL/gl.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Glyphs.h"

// The texts of a viewer's overlay, cached at three levels, each bounded:
// the glyphs' coverage (rasterised once, kept while they are drawn, the
// least recently drawn dropped beyond kGlyphBytes), the font faces (at most
// kMostFaces open) and the lines of text, each composed once from its
// glyphs into one alpha texture of the viewer's context and drawn from it
// as one quad (or a few for a very long line) for as long as it stays
// there. Glyphs beyond kGlyphBytes go when a frame ends, so while one is
// drawn the glyphs it needs are held whatever they take. The texture is cut into shelves of similar heights; when it is
// full, the shelves drawn least lately give way. A frame whose lines do not
// all fit is drawn in batches: what is placed is drawn, and the texture is
// used again for the rest. Glyphs drawn in a frame stay until it ends, so
// none is rasterised twice in one frame.
class TTextCache {
 public:
  static constexpr int kFirstTextureSize = 1024;
  static constexpr int kLargestTextureSize = 4096;
  static constexpr int kLongestSegment = 1024;  // a longer line is drawn in parts
  static constexpr std::size_t kGlyphBytes = std::size_t{16} << 20;
  static constexpr std::size_t kMostFaces = 8;
  static constexpr std::size_t kMostLines = 4096;

  struct TMetrics {
    int LineHeight = 0;
    int Ascent = 0;
  };
  // What the cache holds: what tests read to see its bounds.
  struct TUse {
    std::size_t GlyphBytes = 0;  // coverage of the glyphs kept
    std::size_t Glyphs = 0;
    std::size_t Faces = 0;  // open
    std::size_t Lines = 0;
    int TextureSize = 0;
    int Batches = 0;  // draws of the last frame
  };

  TTextCache();
  ~TTextCache();
  TTextCache(const TTextCache&) = delete;
  TTextCache& operator=(const TTextCache&) = delete;

  // The face's line height and ascent at a pixel size (0 when the font
  // cannot be opened).
  TMetrics Metrics(int pixels);
  // How far the pen moves over a line of text (no '\n').
  int LineWidth(int pixels, std::string_view line);

  // A frame of texts: BeginFrame before any text is measured; then, for
  // each pass of the frame, BeginPass inside the pass's state, Add* in the
  // order drawn and Flush; and EndFrame. What a frame draws stays cached
  // until it ends: its passes (and the tiles of a picture drawn as one
  // frame) measure and draw it once.
  void BeginFrame();
  // The pass's GL state is new: the texture is bound again before a line
  // is put into it.
  void BeginPass() { FBound = false; }
  // A line of text (no '\n') with its pen's origin at x and its line's top
  // at y, in client pixels; colour {r, g, b, a}.
  void AddLine(int pixels, std::string_view line, int x, int y, const std::array<GLfloat, 4>& color);
  // A box, as glRecti draws it.
  void AddBox(int x0, int y0, int x1, int y1, const std::array<GLfloat, 4>& color);
  // Draws what has been added; binds the texture (made on first use).
  void Flush();
  void EndFrame();

  TUse Use() const;

 private:
  struct TGlyph;
  struct TLine;
  struct TShelf;
  TGlyph* Glyph(int pixels, char32_t codePoint);
  TLine& Line(int pixels, std::string_view text);
  void Compose(const TLine& line);
  bool Place(int width, int height, int& x, int& y, std::uint64_t& shelf);
  void NewTexture(int size);
  void BindTexture();
  TGlyphFace* Face(int pixels);

  std::uint64_t FFrame = 0;
  std::uint64_t FBatch = 1;  // shelves used in this batch may not give way
  int FBatches = 0;
  std::unordered_map<std::uint64_t, std::unique_ptr<TGlyph>> FGlyphs;  // by size << 32 | code point
  std::size_t FGlyphBytes = 0;
  struct TFace {
    std::unique_ptr<TGlyphFace> Face;
    std::uint64_t LastUse = 0;
  };
  std::map<int, TFace> FFaces;       // open, by size
  std::map<int, TMetrics> FMetrics;  // every size asked for
  std::uint64_t FFaceUses = 0;
  std::unordered_map<std::string, std::unique_ptr<TLine>> FLines;  // by size and text
  std::string FKey;
  std::map<int, TShelf> FShelves;  // by their top row, free ones too
  std::unordered_map<std::uint64_t, TShelf*> FLiveShelves;
  std::uint64_t FNextShelf = 1;
  std::vector<std::uint8_t> FScratch;  // a line's coverage while it is composed
  std::vector<GLfloat> FVertices;      // s, t, r, g, b, a, x, y per vertex
  int FSize = 0;
  GLuint FTexture = 0;
  bool FBound = false;
};

// The next code point of a UTF-8 text from pos, which moves past it; a
// malformed sequence gives U+FFFD and moves on by one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

// How many glyphs every text cache of the process has rasterised: what
// tests read to see that an unchanged text is not rasterised again.
std::uint64_t RasterisedGlyphs();
// How many lines every text cache of the process has composed into its
// texture: what tests read to see that a line kept there is drawn from it.
std::uint64_t ComposedLines();
// What the text cache that drew last held when its frame ended.
TTextCache::TUse LastTextCacheUse();
