// What a viewer keeps for its overlay: the glyph atlas, the notices shown,
// the frame-rate figures, the described keys and whether the key help is
// shown. Internal to the framework (not installed).
#pragma once

#include <GL/gl.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes.h"
#include "Glyphs.h"
#include "OstrelOverlay.h"

class TTimer;

// The glyphs of every size drawn so far, in one alpha texture of the
// viewer's context. A glyph is rasterised once; the texture grows (and is
// uploaded again) when it is full.
class TGlyphAtlas {
 public:
  struct TGlyph {
    int X = 0, Y = 0;  // where its bitmap is in the atlas
    int Width = 0, Height = 0;
    int Left = 0, Top = 0;  // the bitmap's place from the pen and the line's top
    int Advance = 0;
  };
  struct TFaceInfo {
    std::unique_ptr<TGlyphFace> Face;  // null when the font could not be opened
    int LineHeight = 0;
    int Ascent = 0;
  };

  // The face at a pixel size, opened on first use.
  const TFaceInfo& Face(int pixels);
  // The glyph, rasterised into the atlas on first use; null when the font
  // gives none.
  const TGlyph* Glyph(int pixels, char32_t codePoint);
  // Makes the texture hold every glyph rasterised; binds it. Runs inside
  // the pass, with the unpack state set by it.
  void Upload();
  int Size() const { return FSize; }
  GLuint Texture() const { return FTexture; }

 private:
  bool Place(int width, int height, int& x, int& y);
  const TGlyph* Rasterise(int pixels, char32_t codePoint);

  static constexpr char32_t kTableSize = 0x300;       // Latin with its extensions
  std::map<int, std::vector<const TGlyph*>> FTables;  // by size: the glyphs below kTableSize

  std::map<int, TFaceInfo> FFaces;
  std::map<std::pair<int, char32_t>, TGlyph> FGlyphs;
  std::vector<std::uint8_t> FPixels;  // FSize x FSize coverage, top row first
  int FSize = 0;
  int FShelfX = 0, FShelfY = 0, FShelfHeight = 0;
  int FDirtyTop = 0, FDirtyBottom = 0;  // rows changed since the last upload
  bool FResized = false;
  GLuint FTexture = 0;
};

// How many glyphs every atlas of the process has rasterised: what tests read
// to see that an unchanged text is not rasterised again.
std::uint64_t RasterisedGlyphs();

struct TOstrelOverlayState {
  TGlyphAtlas Atlas;
  struct TNotice {
    std::string Text;
    TTimer* Timer = nullptr;
  };
  std::vector<TNotice> Notices;  // oldest first
  struct TDescribedKey {
    WORD Key = 0;
    TShiftState Shift;
    std::string Text;
  };
  std::vector<TDescribedKey> Keys;  // in the order described
  bool KeyHelpShown = false;
  // The frames of the last second: when each was drawn, and how long its
  // scene took.
  std::vector<std::pair<std::chrono::steady_clock::time_point, double>> Frames;
  // What the frame rate shows, from the last frame drawn in the window.
  std::string FrameRateText;
};

// The name of a key with its modifiers, as the key help shows it: "Ctrl+S",
// "Shift+Home", "?".
std::string KeyName(WORD Key, TShiftState Shift);
