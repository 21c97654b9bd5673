// The overlay pass: texts over the scene as textured quads from a glyph
// atlas, and the framework's own texts (notices, frame rate, key help).
// Everything it changes in the GL state is pushed before and popped after;
// a frame with no text makes no GL call here at all.
#include "OstrelOverlay.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ExtCtrls.h"
#include "Ostrel.h"
#include "SysUtils.h"
#include "form/OstrelCaptions.h"
#include "form/OstrelWords.h"
#include "glstate/GlState.h"
#include "glstate/PixelRead.h"
#include "overlay/OstrelOverlayState.h"

namespace {

int FontPixels(float points, double ratio) {
  const double pixels = std::round(static_cast<double>(points) * (96.0 / 72.0) * ratio);
  return static_cast<int>(std::clamp(pixels, 4.0, 512.0));
}

// The ops one frame draws, in order: boxes and runs of text, each text's
// top left corner in client pixels.
struct TDrawOp {
  bool IsBox = false;
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // a box's corners
  std::string Text;                    // a text's lines
  int Pixels = 0;
  TColor Color = 0;
  float Opacity = 1;
};

struct TTextSize {
  int Width = 0, Height = 0;
};

TTextSize Measure(TTextCache& texts, std::string_view text, int pixels) {
  TTextSize size;
  int lines = 0;
  for (std::size_t start = 0;; ++lines) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    size.Width = std::max(size.Width, texts.LineWidth(pixels, text.substr(start, end - start)));
    if (end == text.size()) break;
    start = end + 1;
  }
  size.Height = (lines + 1) * texts.Metrics(pixels).LineHeight;
  return size;
}

int Padding(double ratio) { return static_cast<int>(std::lround(4 * ratio)); }

// A text item as ops: its box (if any) and its text, placed by its anchor.
// With a box, the anchor is the box's.
void AddItem(TTextCache& atlas, const TOverlay::TItem& item, double ratio, std::vector<TDrawOp>& ops) {
  const int pixels = FontPixels(item.Style.Size, ratio);
  const TTextSize size = Measure(atlas, item.Utf8, pixels);
  const int pad = item.Style.Box ? Padding(ratio) : 0;
  const int outerWidth = size.Width + 2 * pad;
  const int outerHeight = size.Height + 2 * pad;
  int left = item.X, top = item.Y;
  switch (item.Style.Anchor) {
    case TTextAnchor::TopLeft: break;
    case TTextAnchor::TopRight: left -= outerWidth; break;
    case TTextAnchor::BottomLeft: top -= outerHeight; break;
    case TTextAnchor::BottomRight:
      left -= outerWidth;
      top -= outerHeight;
      break;
    case TTextAnchor::Center:
      left -= outerWidth / 2;
      top -= outerHeight / 2;
      break;
    case TTextAnchor::BottomCenter:
      left -= outerWidth / 2;
      top -= outerHeight;
      break;
  }
  if (item.Style.Box)
    ops.push_back({true,
                   left,
                   top,
                   left + outerWidth,
                   top + outerHeight,
                   {},
                   0,
                   item.Style.BoxColor,
                   std::clamp(item.Style.BoxOpacity, 0.0f, 1.0f)});
  ops.push_back({false, left + pad, top + pad, 0, 0, item.Utf8, pixels, item.Style.Color, 1});
}

std::array<GLfloat, 4> Rgba(TColor color, float opacity) {
  return {ColorChannel(color, 0), ColorChannel(color, 1), ColorChannel(color, 2), opacity};
}

// The frame's boxes and texts, in order, in one draw (or a few when the
// texts do not fit the cache's texture at once).
void DrawOps(TTextCache& texts, const std::vector<TDrawOp>& ops, const TPassArea& area) {
  if (!PassMayDraw()) return;  // a selection or feedback pass sees no text
  TSavedGlState saved;
  if (!saved.Saved()) return;
  saved.SetFlatState(area);
  texts.BeginPass();
  glEnable(GL_TEXTURE_2D);
  for (const TDrawOp& op : ops) {
    const std::array<GLfloat, 4> color = Rgba(op.Color, op.Opacity);
    if (op.IsBox) {
      texts.AddBox(op.X0, op.Y0, op.X1, op.Y1, color);
      continue;
    }
    const int lineHeight = texts.Metrics(op.Pixels).LineHeight;
    const std::string_view text = op.Text;
    for (std::size_t start = 0, top = static_cast<std::size_t>(op.Y0);; top += static_cast<std::size_t>(lineHeight)) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      texts.AddLine(op.Pixels, text.substr(start, end - start), op.X0, static_cast<int>(top), color);
      if (end == text.size()) break;
      start = end + 1;
    }
  }
  texts.Flush();
}

// The key help as a panel in the middle of the view: its sections in one
// column, or two when one is too tall, and smaller letters while it still
// does not fit.
void AddKeyHelp(TTextCache& atlas, const std::vector<TKeyHelpLine>& lines, int width, int height, double ratio,
                std::vector<TDrawOp>& ops) {
  struct TLayout {
    int Pixels = 0, LineHeight = 0, Pad = 0, Gap = 0;
    std::vector<std::size_t> ColumnStarts;  // the first line of each column
    std::vector<int> KeysWidths, ColumnWidths;
    int PanelWidth = 0, PanelHeight = 0;
  };
  const auto layout = [&](int pixels, int columns) {
    TLayout l;
    l.Pixels = pixels;
    l.LineHeight = atlas.Metrics(pixels).LineHeight;
    l.Pad = std::max(2, pixels * 3 / 4);
    l.Gap = std::max(4, pixels);
    l.ColumnStarts.push_back(0);
    if (columns == 2) {
      // The heading nearest the middle starts the second column.
      std::size_t best = 0;
      for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].Action.empty() &&
            (best == 0 || std::abs(static_cast<long>(2 * i) - static_cast<long>(lines.size())) <
                              std::abs(static_cast<long>(2 * best) - static_cast<long>(lines.size()))))
          best = i;
      if (best > 0) l.ColumnStarts.push_back(best);
    }
    std::size_t tallest = 0;
    for (std::size_t c = 0; c < l.ColumnStarts.size(); ++c) {
      const std::size_t first = l.ColumnStarts[c];
      const std::size_t last = c + 1 < l.ColumnStarts.size() ? l.ColumnStarts[c + 1] : lines.size();
      tallest = std::max(tallest, last - first);
      int keys = 0, actions = 0, headings = 0;
      for (std::size_t i = first; i < last; ++i) {
        const int w = Measure(atlas, lines[i].Keys, pixels).Width;
        if (lines[i].Action.empty()) {
          headings = std::max(headings, w);
        } else {
          keys = std::max(keys, w);
          actions = std::max(actions, Measure(atlas, lines[i].Action, pixels).Width);
        }
      }
      l.KeysWidths.push_back(keys);
      l.ColumnWidths.push_back(std::max(headings, keys + l.Gap + actions));
    }
    l.PanelWidth = 2 * l.Pad + l.Gap * 2 * static_cast<int>(l.ColumnWidths.size() - 1);
    for (const int w : l.ColumnWidths) l.PanelWidth += w;
    l.PanelHeight = static_cast<int>(tallest) * l.LineHeight + 2 * l.Pad;
    return l;
  };
  const auto fits = [&](const TLayout& l) { return l.PanelWidth <= width && l.PanelHeight <= height; };
  int pixels = FontPixels(11, ratio);
  TLayout l = layout(pixels, 1);
  if (!fits(l) && fits(layout(pixels, 2))) l = layout(pixels, 2);
  while (!fits(l) && pixels > 7) {
    --pixels;
    l = layout(pixels, 1);
    if (!fits(l)) l = layout(pixels, 2);
  }
  const int left = (width - l.PanelWidth) / 2, top = std::max(0, (height - l.PanelHeight) / 2);
  ops.push_back({true, left, top, left + l.PanelWidth, top + l.PanelHeight, {}, 0, 0x201810, 0.85f});
  int x = left + l.Pad;
  for (std::size_t c = 0; c < l.ColumnStarts.size(); ++c) {
    const std::size_t first = l.ColumnStarts[c];
    const std::size_t last = c + 1 < l.ColumnStarts.size() ? l.ColumnStarts[c + 1] : lines.size();
    int y = top + l.Pad;
    for (std::size_t i = first; i < last; ++i, y += l.LineHeight) {
      const TKeyHelpLine& line = lines[i];
      if (line.Action.empty()) {
        ops.push_back({false, x, y, 0, 0, line.Keys, l.Pixels, 0x60D0FF, 1});
        continue;
      }
      ops.push_back({false, x, y, 0, 0, line.Keys, l.Pixels, 0xFFFFFF, 1});
      ops.push_back({false, x + l.KeysWidths[c] + l.Gap, y, 0, 0, line.Action, l.Pixels, 0xD8D8D8, 1});
    }
    x += l.ColumnWidths[c] + 2 * l.Gap;
  }
}

}  // namespace

// --- TOverlay --------------------------------------------------------------

void TOverlay::Text(int X, int Y, std::string_view Utf8, TTextStyle Style) {
  if (Utf8.empty()) return;
  FItems.push_back({X, Y, std::string(Utf8), Style});
}

bool TOverlay::Text3D(double SX, double SY, double SZ, std::string_view Utf8, TTextStyle Style) {
  if (!FHaveMatrices) {
    glGetDoublev(GL_MODELVIEW_MATRIX, FModelView);
    glGetDoublev(GL_PROJECTION_MATRIX, FProjection);
    FHaveMatrices = true;
  }
  const double p[4] = {SX, SY, SZ, 1};
  double eye[4] = {}, clip[4] = {};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) eye[r] += FModelView[c * 4 + r] * p[c];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) clip[r] += FProjection[c * 4 + r] * eye[c];
  // Behind the eye (or on its plane) a point has no place on the screen.
  if (!(eye[2] < 0) || !(clip[3] > 0)) return false;
  const double x = (clip[0] / clip[3] + 1) / 2 * FWidth;
  const double y = (1 - clip[1] / clip[3]) / 2 * FHeight;
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6) return false;
  if (Style.HideBehindScene && x >= 0 && y >= 0 && x < FWidth && y < FHeight) {
    // The point's window depth against the depth the scene left at its
    // pixel (rows from the bottom, as GL counts them).
    GLdouble range[2] = {0, 1};
    glGetDoublev(GL_DEPTH_RANGE, range);
    const double z = range[0] + (clip[2] / clip[3] + 1) / 2 * (range[1] - range[0]);
    const int column = static_cast<int>(x), row = FHeight - 1 - static_cast<int>(y);
    float depth = 1;
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    if (bits > 0 && ReadDepth(column, row, depth)) {
      const double unit = 1.0 / static_cast<double>((std::uint64_t{1} << std::min(bits, 32)) - 1);
      if (z > depth + 4 * unit) return false;
    }
  }
  Text(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), Utf8, Style);
  return true;
}

// --- The viewer's overlay ----------------------------------------------------

TOstrelOverlayState& TOstrel::OverlayState() {
  if (!FOverlayState) FOverlayState = std::make_unique<TOstrelOverlayState>();
  return *FOverlayState;
}

namespace {

// Where the overlay of the frame being drawn is laid out: its size in
// drawn pixels, its pixel ratio there, drawn pixels per client pixel of
// the viewer's texts, and the part of it drawn now.
struct TOverlayLayout {
  int Width = 0, Height = 0;
  double Ratio = 1, Scale = 1;
  TPassArea Area;
};

TOverlayLayout LayoutFor(const TOstrel::TFrameTarget& target, double ratio) {
  TOverlayLayout l;
  l.Width = target.PictureWidth;
  l.Height = target.PictureHeight;
  l.Scale = target.Scale;
  l.Ratio = ratio * target.Scale;
  l.Area = {target.BufferX,
            target.BufferY,
            target.Width,
            target.Height,
            static_cast<double>(target.Left),
            static_cast<double>(target.Top)};
  return l;
}

int Scaled(int v, double scale) { return scale == 1 ? v : static_cast<int>(std::lround(v * scale)); }

}  // namespace

void TOstrel::BeginTextFrame() { ++FTextFrameDepth; }

void TOstrel::EndTextFrame() {
  if (FTextFrameDepth > 0) --FTextFrameDepth;
  if (FTextFrameDepth == 0 && FTextFrameBegun) {
    FTextFrameBegun = false;
    OverlayState().Texts.EndFrame();
  }
}

TTextCache& TOstrel::TextsForPass() {
  TTextCache& texts = OverlayState().Texts;
  if (!FTextFrameBegun) {
    texts.BeginFrame();
    FTextFrameBegun = true;
  }
  return texts;
}

void TOstrel::DrawViewerOverlay(std::chrono::steady_clock::time_point& SceneDone) {
  const TFrameTarget target = FrameTarget();
  const TOverlayLayout layout = LayoutFor(target, WindowPixelRatio(Handle()));
  // The viewer lays its texts out in client pixels of a window of the
  // picture's shape, with the whole picture's projection for Text3D.
  const int width = Scaled(layout.Width, 1 / layout.Scale), height = Scaled(layout.Height, 1 / layout.Scale);
  TOverlay overlay(width, height, WindowPixelRatio(Handle()));
  if (target.Tile) {
    // As in a window of that size: its viewport and projection.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixd(FTileProjection);
    glMatrixMode(GL_MODELVIEW);
    DrawOverlay(overlay);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  } else {
    DrawOverlay(overlay);
  }
  SceneDone = FrameClockNow();
  if (overlay.Items().empty()) return;  // nothing to draw: no GL call
  TTextCache& texts = TextsForPass();
  std::vector<TDrawOp> ops;
  for (TOverlay::TItem item : overlay.Items()) {
    item.X = Scaled(item.X, layout.Scale);
    item.Y = Scaled(item.Y, layout.Scale);
    AddItem(texts, item, layout.Ratio, ops);
  }
  DrawOps(texts, ops, layout.Area);
}

void TOstrel::DrawInterfaceOverlay(std::chrono::steady_clock::time_point FrameStart,
                                   std::chrono::steady_clock::time_point SceneDone) {
  const TFrameTarget target = FrameTarget();
  const TOverlayLayout layout = LayoutFor(target, WindowPixelRatio(Handle()));
  const int width = layout.Width, height = layout.Height;
  const double ratio = layout.Ratio;
  TOstrelOverlayState* state = FOverlayState.get();
  if (ShowFrameRate) {
    state = &OverlayState();
    // A tile of a picture is no frame: it shows the figures of the last one.
    if (!target.Tile) {
      state->FrameRate.Add(FrameStart, SceneDone);
    }
  } else if (state && !target.Tile) {
    state->FrameRate.Clear();
  }
  const bool rate = ShowFrameRate && !state->FrameRate.Text().empty();
  const bool notices = state && !state->Messages.empty();
  const bool help = state && state->KeyHelpShown;
  if (!rate && !notices && !help) return;  // nothing to draw: no GL call

  TTextCache& texts = TextsForPass();
  std::vector<TDrawOp> ops;
  const int margin = static_cast<int>(std::lround(8 * ratio));
  if (rate) {
    TTextStyle style;
    style.Anchor = TTextAnchor::TopRight;
    style.Box = true;
    AddItem(texts, {width - margin, margin, state->FrameRate.Text(), style}, ratio, ops);
  }
  if (notices) {
    // The newest lowest, the older ones above it.
    int bottom = height - margin;
    for (auto n = state->Messages.rbegin(); n != state->Messages.rend(); ++n) {
      TTextStyle style;
      style.Anchor = TTextAnchor::BottomCenter;
      style.Box = true;
      const std::size_t first = ops.size();
      AddItem(texts, {width / 2, bottom, n->Text, style}, ratio, ops);
      bottom = ops[first].Y0 - margin / 2;
    }
  }
  if (help) AddKeyHelp(texts, KeyHelp(), width, height, ratio, ops);
  DrawOps(texts, ops, layout.Area);
}
