/// \file
/// The overlay: texts drawn over a viewer's scene after the scene and the
/// axes, in TOstrel::DrawOverlay. Their glyphs come from the interface font
/// (DejaVu Sans), rasterised once into a texture and drawn as textured
/// quads; the pass saves and restores every GL state it changes, and a
/// frame with no text in it is drawn without any of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"

/// Which point of a text sits at the place it is drawn at.
enum class TTextAnchor {
  TopLeft,      ///< the text's top left corner
  TopRight,     ///< its top right corner
  BottomLeft,   ///< its bottom left corner
  BottomRight,  ///< its bottom right corner
  Center,       ///< its centre
  BottomCenter  ///< the middle of its bottom edge
};

/// How a text looks.
struct TTextStyle {
  TColor Color = 0xFFFFFF;                    ///< the letters' colour, 0x00BBGGRR
  float Size = 12;                            ///< the letters' size, in points (at 96 dpi, times the pixel ratio)
  TTextAnchor Anchor = TTextAnchor::TopLeft;  ///< which point of the text is at the place given
  bool Box = false;                           ///< a box behind the text, a few pixels larger
  TColor BoxColor = 0x000000;                 ///< the box's colour
  float BoxOpacity = 0.6f;                    ///< the box's opacity, 0 (none) to 1 (solid)
  /// For TOverlay::Text3D: no text when the scene drawn so far covers its
  /// point (the depth at the point's pixel is nearer than the point, by
  /// more than a few units of the depth buffer). Off: the text shows
  /// through the scene.
  bool HideBehindScene = false;
};

/// The texts of one frame, collected while TOstrel::DrawOverlay runs and
/// drawn after it returns, in the order given. A text may hold several
/// lines ('\n'); it is UTF-8, so Polish letters show as they are.
class TOverlay {
 public:
  /// An overlay over a client area.
  /// \param Width the client width, in pixels
  /// \param Height the client height, in pixels
  /// \param PixelRatio drawable pixels per window unit; sizes are scaled by it
  TOverlay(int Width, int Height, double PixelRatio = 1) : FWidth(Width), FHeight(Height), FRatio(PixelRatio) {}

  /// A text at a place of the client area.
  /// \param X the column, in client pixels from the left
  /// \param Y the row, in client pixels from the top
  /// \param Utf8 the text
  /// \param Style its colour, size, anchor and box
  void Text(int X, int Y, std::string_view Utf8, TTextStyle Style = {});
  /// A text at a point of the scene, in the coordinates DrawScene draws in;
  /// skipped when the point lies behind the camera, or behind the scene's
  /// surfaces with TTextStyle::HideBehindScene.
  /// \param SX the point's x
  /// \param SY its y
  /// \param SZ its z
  /// \param Utf8 the text
  /// \param Style its colour, size, anchor and box
  /// \return false when it was skipped
  bool Text3D(double SX, double SY, double SZ, std::string_view Utf8, TTextStyle Style = {});

  /// The client width.
  /// \return pixels
  int Width() const { return FWidth; }
  /// The client height.
  /// \return pixels
  int Height() const { return FHeight; }
  /// Drawable pixels per window unit.
  /// \return the ratio, 1 on most screens
  double PixelRatio() const { return FRatio; }

  /// One text as it will be drawn.
  struct TItem {
    int X = 0;         ///< the column of its anchor, in client pixels
    int Y = 0;         ///< the row of its anchor
    std::string Utf8;  ///< the text
    TTextStyle Style;  ///< how it looks
  };
  /// The texts collected so far.
  /// \return them, in the order given
  const std::vector<TItem>& Items() const { return FItems; }

 private:
  int FWidth;
  int FHeight;
  double FRatio;
  bool FHaveMatrices = false;
  double FModelView[16] = {};
  double FProjection[16] = {};
  std::vector<TItem> FItems;
};

/// A line of the key help: keys and what they do, or a section's heading.
struct TKeyHelpLine {
  std::string Keys;    ///< the key or gesture ("Ctrl+S", "Kółko"); for a heading, its text
  std::string Action;  ///< what it does; empty for a heading
  /// Whether two lines say the same.
  /// \return true when both fields are equal
  bool operator==(const TKeyHelpLine&) const = default;
};
