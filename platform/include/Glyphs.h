/// \file
/// Glyphs of the interface font (DejaVu Sans, the message boxes' font)
/// rasterised into coverage bitmaps, for texts a viewer draws itself, and
/// the pixel ratio of a window's drawable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "WinApi.h"

/// One glyph as a bitmap of coverage values, placed on a line.
struct TGlyphImage {
  int Width = 0;    ///< the bitmap's width, in pixels; 0 for a glyph with no ink
  int Height = 0;   ///< its height: the font's line height
  int Left = 0;     ///< where its left column is, from the pen, in pixels (may be negative)
  int Advance = 0;  ///< how far the pen moves on after it, in pixels
  /// Width x Height coverage values, 0 (none) to 255 (full), row by row
  /// from the top of the line.
  std::vector<std::uint8_t> Coverage;
};

/// The interface font at one pixel size.
class TGlyphFace {
 public:
  /// Opens the interface font.
  /// \param Pixels the font's size, in pixels (at least 1)
  /// \return the face; null when the font is not installed or cannot be
  ///         opened
  static std::unique_ptr<TGlyphFace> Open(int Pixels);
  /// Closes the font.
  ~TGlyphFace();
  /// A face is not copied.
  TGlyphFace(const TGlyphFace&) = delete;
  /// A face is not assigned.
  /// \return never
  TGlyphFace& operator=(const TGlyphFace&) = delete;

  /// The distance from one line's top to the next's, in pixels.
  /// \return the line height
  int LineHeight() const;
  /// The distance from a line's top to its baseline, in pixels.
  /// \return the ascent
  int Ascent() const;
  /// Rasterises one character. A character the font lacks gives its
  /// replacement glyph.
  /// \param CodePoint a Unicode code point
  /// \param Glyph set to the glyph
  /// \return false when nothing could be rasterised (Glyph is then empty)
  bool Render(char32_t CodePoint, TGlyphImage& Glyph);

 private:
  struct TImpl;
  explicit TGlyphFace(std::unique_ptr<TImpl> Impl);
  std::unique_ptr<TImpl> FImpl;
};

/// Where the interface font's file is.
/// \return its path; empty when it is not installed
std::string InterfaceFontPath();

/// How many drawable pixels a window has per unit of its size (more than 1
/// on high-density screens).
/// \param hWnd the window
/// \return the ratio of the drawable's width to the window's; 1 for a null
///         or empty window
double WindowPixelRatio(HWND hWnd);
