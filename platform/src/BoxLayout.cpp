/*
 * Turns font measurements and line widths into the rectangles of a message box. SplitLines gives
 * the lines to measure, BoxMetrics scales the fixed sizes, and LayoutBox adds both up from the top
 * left corner. Nothing is kept between calls.
 */
#include "BoxLayout.h"

#include <algorithm>
#include <cmath>

namespace backend {

namespace {
int Scaled(double value, double scale) { return static_cast<int>(std::lround(value * scale)); }
}  // namespace

TBoxMetrics BoxMetrics(int lineHeight, int labelWidth, bool icon, double scale) {
  scale = std::max(scale, 1.0);
  TBoxMetrics m;
  m.LineHeight = lineHeight;
  m.Margin = Scaled(16, scale);
  m.IconSize = icon ? Scaled(32, scale) : 0;
  m.IconGap = icon ? Scaled(14, scale) : 0;
  m.ButtonGap = Scaled(18, scale);
  m.ButtonWidth = Scaled(88, scale);
  // lineHeight is already in scaled pixels, so only the 10 added to it is scaled; a tall font
  // makes the button grow past its usual height.
  m.ButtonHeight = std::max(Scaled(28, scale), lineHeight + Scaled(10, scale));
  m.LabelWidth = labelWidth;
  m.LabelPadding = Scaled(12, scale);
  m.MinTextWidth = Scaled(160, scale);
  return m;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  for (;;) {
    const auto end = text.find('\n', start);
    // After a final '\n', start equals the text's size, where substr is still valid and gives the
    // trailing empty line. An empty text likewise gives one empty line.
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

TBoxLayout LayoutBox(const std::vector<int>& lineWidths, const TBoxMetrics& m) {
  TBoxLayout layout;
  int textWidth = m.MinTextWidth;
  for (int w : lineWidths) textWidth = std::max(textWidth, w);
  const int textHeight = m.LineHeight * static_cast<int>(lineWidths.size());

  const int textLeft = m.Margin + (m.IconSize > 0 ? m.IconSize + m.IconGap : 0);
  const int contentHeight = std::max(textHeight, m.IconSize);
  // A text shorter than the icon is centred on it; a taller one starts at
  // the icon's top.
  const int textTop = m.Margin + (contentHeight - textHeight) / 2;
  if (m.IconSize > 0) layout.Icon = {m.Margin, m.Margin, m.IconSize, m.IconSize};
  int y = textTop;
  for (int w : lineWidths) {
    layout.Lines.push_back({textLeft, y, w, m.LineHeight});
    y += m.LineHeight;
  }

  const int buttonWidth = std::max(m.ButtonWidth, m.LabelWidth + 2 * m.LabelPadding);
  layout.Width = std::max(textLeft + textWidth + m.Margin, buttonWidth + 2 * m.Margin);
  const int buttonTop = m.Margin + contentHeight + m.ButtonGap;
  layout.Button = {(layout.Width - buttonWidth) / 2, buttonTop, buttonWidth, m.ButtonHeight};
  layout.Height = buttonTop + m.ButtonHeight + m.Margin;
  return layout;
}

}  // namespace backend
