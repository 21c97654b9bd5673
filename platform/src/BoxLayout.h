// The layout of a message box: where its icon, text lines and OK button go,
// as a pure function of the text's measured lines. No SDL, no font: the
// caller measures each line in the font it draws with and gives the
// metrics, all in the drawable's pixels (already multiplied by its scale).
#pragma once

#include <string>
#include <vector>

namespace backend {

struct TBoxRect {
  int X = 0;
  int Y = 0;
  int W = 0;
  int H = 0;
  bool Contains(int x, int y) const { return x >= X && y >= Y && x < X + W && y < Y + H; }
  bool operator==(const TBoxRect&) const = default;
};

// The sizes a box is built from, in pixels.
struct TBoxMetrics {
  int LineHeight = 0;   // distance from one text line to the next
  int Margin = 0;       // around the content, on every side
  int IconSize = 0;     // the icon's square; 0 for a box without icon
  int IconGap = 0;      // between the icon and the text
  int ButtonGap = 0;    // between the content and the button row
  int ButtonWidth = 0;  // the least width of the button
  int ButtonHeight = 0;
  int LabelWidth = 0;    // the button's label, measured
  int LabelPadding = 0;  // each side of the label inside the button
  int MinTextWidth = 0;  // a box is never narrower than this much text
};

// The metrics of the box's look for a font whose lines are lineHeight
// pixels apart and whose "OK" is labelWidth wide, at the given drawable
// scale (1 on ordinary screens, 2 on double-density ones).
TBoxMetrics BoxMetrics(int lineHeight, int labelWidth, bool icon, double scale);

struct TBoxLayout {
  int Width = 0;  // the whole box
  int Height = 0;
  TBoxRect Icon;                // empty (0 x 0) without an icon
  std::vector<TBoxRect> Lines;  // one per text line, empty lines included
  TBoxRect Button;
};

// Splits a box's text into its lines: each '\n' ends a line, so empty lines
// (and a trailing empty line) are kept; a "\r\n" counts as one break.
std::vector<std::string> SplitLines(const std::string& text);

// Lays the box out: the icon at the top left, the text lines to its right,
// one under the other and left-aligned, and the OK button centred in a row
// under both. lineWidths holds the measured width of each line.
TBoxLayout LayoutBox(const std::vector<int>& lineWidths, const TBoxMetrics& metrics);

}  // namespace backend
