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
#include "OstrelCaptions.h"
#include "OstrelOverlayState.h"
#include "OstrelPassState.h"
#include "OstrelWords.h"
#include "SysUtils.h"

namespace {

// The next code point of a UTF-8 text; a malformed sequence gives U+FFFD
// and moves on by one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  // Plain char may be signed; as unsigned, bytes from 0x80 up compare and shift as the masks below
  // expect.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  int length = 0;
  char32_t code = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  // The lead byte's high bits give the length, its low bits the first part of the code. C3 A9 has
  // length 2: C3 gives 3, and (3 << 6) | 0x29 is U+00E9.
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
  // A sequence cut off by the text's end is refused before its missing bytes are read.
  if (pos + static_cast<std::size_t>(length) > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + static_cast<std::size_t>(i));
    // Moving on by one byte keeps a good character after a broken lead: C3 41 gives U+FFFD and
    // then 'A'.
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    code = (code << 6) | (next & 0x3Fu);
  }
  // The smallest code that needs each length, indexed by the length. A shorter code in a longer
  // form is refused, as C0 80, which would decode to 0; so are surrogates and codes past U+10FFFF.
  static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += static_cast<std::size_t>(length);
  return code;
}

// Points at 96 dots per inch, times the pixel ratio: 11 points are 14.67, so 15 pixels at ratio 1
// and 29 at ratio 2. The clamp bounds the size whatever the style asks.
int FontPixels(float points, double ratio) {
  const double pixels = std::round(static_cast<double>(points) * (96.0 / 72.0) * ratio);
  return static_cast<int>(std::clamp(pixels, 4.0, 512.0));
}

// The ops one frame draws, in order: boxes and runs of text, each text's
// top left corner in client pixels.
struct TDrawOp {
  // The ops are built by position, so the order of these fields must match the braces in AddItem
  // and AddKeyHelp. A text uses just X0 and Y0 of the corners.
  bool IsBox = false;
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // a box's corners
  std::string Text;                    // a text's lines
  int Pixels = 0;
  TColor Color = 0;
  float Opacity = 1;
};

// The widest line's width and the height of all lines, in pixels.
struct TTextSize {
  int Width = 0, Height = 0;
};

// Adds up advances with the same rules as AddQuads, so a box fits the text drawn in it. Asking for
// the advances also rasterises the glyphs and may grow the atlas. An empty text is 0 wide and one
// line high, and a line break at the end counts as one more line.
TTextSize Measure(TGlyphAtlas& atlas, std::string_view text, int pixels) {
  const TGlyphAtlas::TFaceInfo& face = atlas.Face(pixels);
  TTextSize size;
  int line = 0;
  int lines = 1;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t code = NextCodePoint(text, pos);
    if (code == '\n') {
      size.Width = std::max(size.Width, line);
      line = 0;
      ++lines;
      continue;
    }
    // A glyph that cannot be had takes no room, and AddQuads skips it likewise.
    if (const TGlyphAtlas::TGlyph* glyph = atlas.Glyph(pixels, code)) line += glyph->Advance;
  }
  size.Width = std::max(size.Width, line);
  size.Height = lines * face.LineHeight;
  return size;
}

int Padding(double ratio) { return static_cast<int>(std::lround(4 * ratio)); }

// A text item as ops: its box (if any) and its text, placed by its anchor.
// With a box, the anchor is the box's.
void AddItem(TGlyphAtlas& atlas, const TOverlay::TItem& item, double ratio, std::vector<TDrawOp>& ops) {
  const int pixels = FontPixels(item.Style.Size, ratio);
  const TTextSize size = Measure(atlas, item.Utf8, pixels);
  // Without a box the padding is 0, so the anchor falls on the text's own edge.
  const int pad = item.Style.Box ? Padding(ratio) : 0;
  const int outerWidth = size.Width + 2 * pad;
  const int outerHeight = size.Height + 2 * pad;
  // The anchor names the point of the outer box that lies on X, Y. A TopRight item at X 792 with a
  // text 100 wide and padding 4 is 108 wide outside, so its left edge is 684.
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
  // The box goes in before its text, so the text is drawn over it. DrawInterfaceOverlay also
  // counts on the box being the first op added when it stacks notices.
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

// For a text the texture environment multiplies this opacity by the glyph's coverage; a box is
// drawn untextured and takes it alone.
void SetColor(TColor color, float opacity) {
  glColor4f(ColorChannel(color, 0), ColorChannel(color, 1), ColorChannel(color, 2), opacity);
}

// A text's quads, as the vertex array glInterleavedArrays(GL_T2F_V3F) reads.
void AddQuads(TGlyphAtlas& atlas, const TDrawOp& op, std::vector<GLfloat>& vertices) {
  const TGlyphAtlas::TFaceInfo& face = atlas.Face(op.Pixels);
  // Atlas pixels to texture coordinates: in an atlas of 256, a glyph at X 64 and 8 wide spans 0.25
  // to 0.28125. The factor is read once, so if a glyph below makes the atlas grow, the quads of
  // that call are out of date; DrawOps fetches every glyph beforehand for this reason.
  const auto scale = static_cast<float>(1.0 / atlas.Size());
  int penX = op.X0, lineTop = op.Y0;
  for (std::size_t pos = 0; pos < op.Text.size();) {
    const char32_t code = NextCodePoint(op.Text, pos);
    if (code == '\n') {
      penX = op.X0;
      lineTop += face.LineHeight;
      continue;
    }
    const TGlyphAtlas::TGlyph* glyph = atlas.Glyph(op.Pixels, code);
    if (!glyph) continue;
    // Glyphs without ink, such as a blank, add no quad and just move the pen.
    if (glyph->Width > 0) {
      const auto x0 = static_cast<float>(penX + glyph->Left), y0 = static_cast<float>(lineTop + glyph->Top);
      const float x1 = x0 + static_cast<float>(glyph->Width), y1 = y0 + static_cast<float>(glyph->Height);
      const float s0 = static_cast<float>(glyph->X) * scale, t0 = static_cast<float>(glyph->Y) * scale;
      const float s1 = static_cast<float>(glyph->X + glyph->Width) * scale;
      const float t1 = static_cast<float>(glyph->Y + glyph->Height) * scale;
      // Four corners of five floats each, s t x y z, running top left, bottom left, bottom right,
      // top right.
      vertices.insert(vertices.end(), {s0, t0, x0, y0, 0, s0, t1, x0, y1, 0, s1, t1, x1, y1, 0, s1, t0, x1, y0, 0});
    }
    penX += glyph->Advance;
  }
}

// The vector is the caller's scratch space, kept between texts to reuse its memory. GL reads
// straight from it, so it must stay unchanged until glDrawArrays returns.
void DrawText(TGlyphAtlas& atlas, const TDrawOp& op, std::vector<GLfloat>& vertices) {
  vertices.clear();
  AddQuads(atlas, op, vertices);
  // A text of blanks has no quads.
  if (vertices.empty()) return;
  SetColor(op.Color, op.Opacity);
  glInterleavedArrays(GL_T2F_V3F, 0, vertices.data());
  // Five floats make a vertex, so one glyph's 20 floats count as 4.
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(vertices.size() / 5));
}

// The state every text is drawn in, whatever the scene left: only what is
// set here reaches the pixels.
void SetPassState(const TPassArea& area) {
  // BeginPassState must have pushed the attributes first. The matrices are not part of them, so
  // each stack gets a push of its own here, which PopPassState undoes.
  glViewport(area.BufferX, area.BufferY, area.Width, area.Height);
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  // A texture matrix left by the scene would move the glyphs' coordinates in the atlas.
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Bottom and top are swapped so that y grows downwards, and one unit is one drawn pixel. A tile
  // with Left 512 and Width 256 shows x from 512 to 768 of the whole picture, so ops need no shift
  // per tile.
  glOrtho(area.Left, area.Left + area.Width, area.Top + area.Height, area.Top, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Each of these, left on by a scene, could hide, recolour or cut the quads.
  static constexpr GLenum kOff[] = {GL_LIGHTING,        GL_FOG,
                                    GL_ALPHA_TEST,      GL_DEPTH_TEST,
                                    GL_STENCIL_TEST,    GL_SCISSOR_TEST,
                                    GL_CULL_FACE,       GL_TEXTURE_1D,
                                    GL_TEXTURE_GEN_S,   GL_TEXTURE_GEN_T,
                                    GL_TEXTURE_GEN_R,   GL_TEXTURE_GEN_Q,
                                    GL_COLOR_MATERIAL,  GL_POLYGON_SMOOTH,
                                    GL_POLYGON_STIPPLE, GL_POLYGON_OFFSET_FILL,
                                    GL_COLOR_LOGIC_OP,  GL_INDEX_LOGIC_OP,
                                    GL_DITHER};
  for (const GLenum capability : kOff) glDisable(capability);
  glDisable(GL_TEXTURE_2D);
  // GL promises at least six planes, which stands should the query give nothing.
  GLint planes = 6;
  glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
  for (GLint i = 0; i < planes; ++i) glDisable(static_cast<GLenum>(GL_CLIP_PLANE0 + i));
  // The arrays glInterleavedArrays does not turn off.
  glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
  glDisableClientState(GL_FOG_COORD_ARRAY);
  // A scene drawn as wireframe would otherwise leave just the outlines of the boxes and glyphs.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glShadeModel(GL_FLAT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // The atlas is tightly packed bytes, FSize to a row. Upload relies on these settings: a leftover
  // row length, skip or alpha scale would garble the glyphs it sends.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  glPixelTransferf(GL_ALPHA_SCALE, 1);
  glPixelTransferf(GL_ALPHA_BIAS, 0);
}

// Undoes SetPassState and the pushes of BeginPassState. The matrices go first, because each pop
// needs its matrix mode set, and glPopAttrib then brings back the mode the scene had.
void PopPassState() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
}

void DrawOps(TGlyphAtlas& atlas, const std::vector<TDrawOp>& ops, const TPassArea& area) {
  if (!PassMayDraw()) return;  // a selection or feedback pass sees no text
  // Comes before the upload, which needs the pixel settings made here and whose texture binding
  // EndPassState takes back.
  BeginPassState(area);
  // Every glyph of the frame is in the atlas before it is uploaded.
  std::vector<GLfloat> vertices;
  // These quads are thrown away: DrawText clears the vector and builds them again. The run is for
  // its side effect, so that any growth of the atlas is over before a texture coordinate counts.
  for (const TDrawOp& op : ops)
    if (!op.IsBox) AddQuads(atlas, op, vertices);
  glEnable(GL_TEXTURE_2D);
  atlas.Upload();
  for (const TDrawOp& op : ops) {
    if (op.IsBox) {
      // With texturing on, the box would be multiplied by whatever atlas pixel the current
      // coordinate hits.
      glDisable(GL_TEXTURE_2D);
      SetColor(op.Color, op.Opacity);
      glRecti(op.X0, op.Y0, op.X1, op.Y1);
    } else {
      glEnable(GL_TEXTURE_2D);
      DrawText(atlas, op, vertices);
    }
  }
  EndPassState();
}

// The key help as a panel in the middle of the view: its sections in one
// column, or two when one is too tall, and smaller letters while it still
// does not fit.
void AddKeyHelp(TGlyphAtlas& atlas, const std::vector<TKeyHelpLine>& lines, int width, int height, double ratio,
                std::vector<TDrawOp>& ops) {
  // One attempt at the panel, in pixels. KeysWidths and ColumnWidths have one entry for each entry
  // of ColumnStarts.
  struct TLayout {
    int Pixels = 0, LineHeight = 0, Pad = 0, Gap = 0;
    std::vector<std::size_t> ColumnStarts;  // the first line of each column
    std::vector<int> KeysWidths, ColumnWidths;
    int PanelWidth = 0, PanelHeight = 0;
  };
  // Works out the panel for a letter size and a wish for one or two columns, without adding any
  // op.
  const auto layout = [&](int pixels, int columns) {
    TLayout l;
    l.Pixels = pixels;
    l.LineHeight = atlas.Face(pixels).LineHeight;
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
      // With no later heading to break at, the layout stays at one column even when two were asked
      // for.
      if (best > 0) l.ColumnStarts.push_back(best);
    }
    std::size_t tallest = 0;
    for (std::size_t c = 0; c < l.ColumnStarts.size(); ++c) {
      const std::size_t first = l.ColumnStarts[c];
      const std::size_t last = c + 1 < l.ColumnStarts.size() ? l.ColumnStarts[c + 1] : lines.size();
      tallest = std::max(tallest, last - first);
      int keys = 0, actions = 0, headings = 0;
      for (std::size_t i = first; i < last; ++i) {
        // A heading's words are in Keys.
        const int w = Measure(atlas, lines[i].Keys, pixels).Width;
        if (lines[i].Action.empty()) {
          headings = std::max(headings, w);
        } else {
          keys = std::max(keys, w);
          actions = std::max(actions, Measure(atlas, lines[i].Action, pixels).Width);
        }
      }
      l.KeysWidths.push_back(keys);
      // A heading may run across both the keys and the actions, so it counts against their joint
      // width.
      l.ColumnWidths.push_back(std::max(headings, keys + l.Gap + actions));
    }
    // Two gaps lie between neighbouring columns, the same distance the drawing loop steps over; a
    // single column adds none.
    l.PanelWidth = 2 * l.Pad + l.Gap * 2 * static_cast<int>(l.ColumnWidths.size() - 1);
    for (const int w : l.ColumnWidths) l.PanelWidth += w;
    l.PanelHeight = static_cast<int>(tallest) * l.LineHeight + 2 * l.Pad;
    return l;
  };
  const auto fits = [&](const TLayout& l) { return l.PanelWidth <= width && l.PanelHeight <= height; };
  int pixels = FontPixels(11, ratio);
  TLayout l = layout(pixels, 1);
  if (!fits(l) && fits(layout(pixels, 2))) l = layout(pixels, 2);
  // One pixel smaller at a time, one column before two. At 7 pixels the search ends and the panel
  // is used even if it is still too big, so the loop ends for any window.
  while (!fits(l) && pixels > 7) {
    --pixels;
    l = layout(pixels, 1);
    if (!fits(l)) l = layout(pixels, 2);
  }
  // A panel too wide is cut evenly on both sides, but one too high keeps its top at 0, so the
  // first lines stay in view.
  const int left = (width - l.PanelWidth) / 2, top = std::max(0, (height - l.PanelHeight) / 2);
  // The background comes first, so the lines are drawn over it.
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

// When this many notices are up, ShowMessage drops the oldest to make room.
constexpr int kMostNotices = 5;
// Shared by all atlases of the process and counted up by Rasterise, so it stands still while
// frames draw glyphs already kept.
std::uint64_t gRasterised = 0;

}  // namespace

// --- The pass's state -------------------------------------------------------

bool PassMayDraw() {
  // The starting value means a query that gives nothing counts as normal drawing.
  GLint mode = GL_RENDER;
  glGetIntegerv(GL_RENDER_MODE, &mode);
  return mode == GL_RENDER;
}

void BeginPassState(int Width, int Height) { BeginPassState(TPassArea{0, 0, Width, Height, 0, 0}); }

// The pushes must come before SetPassState changes anything. Each call needs one EndPassState, or
// the scene's state is lost and the attribute stacks fill up.
void BeginPassState(const TPassArea& Area) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  SetPassState(Area);
}

void EndPassState() { PopPassState(); }

// --- TOverlay --------------------------------------------------------------

void TOverlay::Text(int X, int Y, std::string_view Utf8, TTextStyle Style) {
  // Empty texts add no item, so a frame with nothing else keeps clear of the text pass.
  if (Utf8.empty()) return;
  FItems.push_back({X, Y, std::string(Utf8), Style});
}

bool TOverlay::Text3D(double SX, double SY, double SZ, std::string_view Utf8, TTextStyle Style) {
  // The matrices are read at the first call and kept in this overlay. Changes a viewer makes to
  // them between two calls have no effect on the later one.
  if (!FHaveMatrices) {
    glGetDoublev(GL_MODELVIEW_MATRIX, FModelView);
    glGetDoublev(GL_PROJECTION_MATRIX, FProjection);
    FHaveMatrices = true;
  }
  // GL keeps matrices by columns, so row r of column c is at c * 4 + r. The point goes through the
  // model-view matrix to the eye's space and then through the projection.
  const double p[4] = {SX, SY, SZ, 1};
  double eye[4] = {}, clip[4] = {};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) eye[r] += FModelView[c * 4 + r] * p[c];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) clip[r] += FProjection[c * 4 + r] * eye[c];
  // Behind the eye (or on its plane) a point has no place on the screen.
  if (!(eye[2] < 0) || !(clip[3] > 0)) return false;
  // Dividing by w gives -1 to 1 across the view, and y is turned over because client rows count
  // downwards. At 800 by 600, a point at 0.5, 0.5 lands on 600, 150.
  const double x = (clip[0] / clip[3] + 1) / 2 * FWidth;
  const double y = (1 - clip[1] / clip[3]) / 2 * FHeight;
  // Far-off values are refused before rounding, so they fit an int. A point moderately outside the
  // view is still accepted, as its text may reach in, and the result is true.
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6) return false;
  Text(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), Utf8, Style);
  return true;
}

// --- The glyph atlas -------------------------------------------------------

std::uint64_t RasterisedGlyphs() { return gRasterised; }

// A face that could not be opened is kept as well, with a null Face, so the opening is not tried
// again on later calls.
const TGlyphAtlas::TFaceInfo& TGlyphAtlas::Face(int pixels) {
  auto found = FFaces.find(pixels);
  if (found != FFaces.end()) return found->second;
  TFaceInfo info;
  info.Face = TGlyphFace::Open(pixels);
  if (info.Face) {
    info.LineHeight = info.Face->LineHeight();
    info.Ascent = info.Face->Ascent();
  }
  return FFaces.emplace(pixels, std::move(info)).first->second;
}

// Packs glyphs left to right on shelves, each as high as its tallest glyph, and doubles the atlas
// when nothing fits. It returns false, with x and y untouched, once the largest size is full.
bool TGlyphAtlas::Place(int width, int height, int& x, int& y) {
  constexpr int kLargest = 4096;
  if (FSize == 0) {
    FSize = 256;
    FPixels.assign(static_cast<std::size_t>(FSize) * FSize, 0);
    FResized = true;
  }
  for (;;) {
    // With 250 of 256 columns used, a glyph 10 wide moves to the next shelf. If the loop comes
    // round again after growing, the empty shelf has height 0 and no rows are lost.
    if (FShelfX + width > FSize) {  // the next shelf
      FShelfY += FShelfHeight;
      FShelfX = 0;
      FShelfHeight = 0;
    }
    if (width <= FSize && FShelfY + height <= FSize) break;
    if (FSize >= kLargest) return false;
    // Twice the size: the glyphs placed keep their places.
    const int size = FSize * 2;
    // The stride changes with the size, so the old pixels are copied row by row. Positions in
    // pixels hold, but texture coordinates worked out earlier do not.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size, 0);
    for (int row = 0; row < FSize; ++row)
      std::memcpy(&pixels[static_cast<std::size_t>(row) * size], &FPixels[static_cast<std::size_t>(row) * FSize],
                  static_cast<std::size_t>(FSize));
    FPixels = std::move(pixels);
    FSize = size;
    // The texture has to be made anew at this size, which Upload does on seeing this flag.
    FResized = true;
  }
  x = FShelfX;
  y = FShelfY;
  FShelfX += width + 1;  // a blank column between glyphs
  // The added row keeps a blank line between shelves, as the added column does between glyphs.
  FShelfHeight = std::max(FShelfHeight, height + 1);
  return true;
}

// The table holds pointers to the entries of FGlyphs, so those entries must keep their addresses
// as more are added. A null in the table means not rasterised yet or not available, and is asked
// for again.
const TGlyphAtlas::TGlyph* TGlyphAtlas::Glyph(int pixels, char32_t codePoint) {
  // The common letters of a size through a table, the rest through the map.
  std::vector<const TGlyph*>* table = nullptr;
  if (codePoint < kTableSize) {
    table = &FTables[pixels];
    if (table->empty()) table->resize(kTableSize, nullptr);
    if (const TGlyph* known = (*table)[codePoint]) return known;
  }
  const TGlyph* glyph = Rasterise(pixels, codePoint);
  if (table) (*table)[codePoint] = glyph;
  return glyph;
}

// Returns null when the size has no face, when neither the glyph nor its substitute can be
// rendered, or when the atlas is full. Failures are not stored, so the next call tries again.
const TGlyphAtlas::TGlyph* TGlyphAtlas::Rasterise(int pixels, char32_t codePoint) {
  const auto key = std::make_pair(pixels, codePoint);
  auto found = FGlyphs.find(key);
  if (found != FGlyphs.end()) return &found->second;
  const TFaceInfo& face = Face(pixels);
  if (!face.Face) return nullptr;
  TGlyphImage image;
  // The replacement character stands in for a letter the face cannot render. It is kept under the
  // letter's own code, so the failed rendering is not repeated.
  if (!face.Face->Render(codePoint, image) && !face.Face->Render(0xFFFD, image)) return nullptr;
  ++gRasterised;
  // Only the ink's box goes into the atlas: the fewer pixels a quad
  // covers, the less each frame blends.
  int inkLeft = image.Width, inkRight = 0, inkTop = image.Height, inkBottom = 0;
  // The box starts out inside out, so a glyph without ink leaves it empty. Right and bottom are
  // one past the ink: columns 2 to 6 give 2 and 7, a width of 5.
  for (int row = 0; row < image.Height; ++row)
    for (int column = 0; column < image.Width; ++column)
      if (image.Coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(image.Width) +
                         static_cast<std::size_t>(column)] != 0) {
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
    // Adds the trimmed columns back, so the ink lands where the whole image would have put it.
    glyph.Left = image.Left + inkLeft;
    glyph.Top = inkTop;
    if (!Place(glyph.Width, glyph.Height, glyph.X, glyph.Y)) return nullptr;
    // FSize must be read after Place, which may have enlarged the atlas and with it the stride.
    for (int row = 0; row < glyph.Height; ++row)
      std::memcpy(&FPixels[static_cast<std::size_t>(glyph.Y + row) * FSize + static_cast<std::size_t>(glyph.X)],
                  &image.Coverage[static_cast<std::size_t>(inkTop + row) * static_cast<std::size_t>(image.Width) +
                                  static_cast<std::size_t>(inkLeft)],
                  static_cast<std::size_t>(glyph.Width));
    // Keeps one band of rows that covers every glyph added since the last upload; an empty band
    // starts afresh from this glyph.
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

// Brings the texture up to date with FPixels: all of it after a new size or a new texture, just
// the changed rows after new glyphs, nothing otherwise. It must run inside the pass state and
// leaves the texture bound for the quads.
void TGlyphAtlas::Upload() {
  if (FSize == 0) Place(0, 0, FShelfX, FShelfY);  // an empty atlas still has a texture
  if (FTexture == 0) {
    glGenTextures(1, &FTexture);
    FResized = true;
  }
  glBindTexture(GL_TEXTURE_2D, FTexture);
  if (FResized) {
    // Quads lie on whole pixels, one atlas pixel to each drawn one, so nearest sampling copies the
    // coverage unblurred.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, FSize, FSize, 0, GL_ALPHA, GL_UNSIGNED_BYTE, FPixels.data());
  } else if (FDirtyBottom > FDirtyTop) {
    // Full rows are sent because the row length setting of 0 takes the stride from the width
    // given.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, FDirtyTop, FSize, FDirtyBottom - FDirtyTop, GL_ALPHA, GL_UNSIGNED_BYTE,
                    &FPixels[static_cast<std::size_t>(FDirtyTop) * FSize]);
  }
  FResized = false;
  FDirtyTop = FDirtyBottom = 0;
}

// --- The viewer's overlay ----------------------------------------------------

TOstrelOverlayState& TOstrel::OverlayState() {
  // Made on first use. Code that just looks, such as Messages, tests FOverlayState instead and
  // creates nothing.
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
  // The window's own ratio times the picture's scale: a ratio of 2 in a picture drawn at scale 3
  // gives letters and margins 6 times the base size.
  l.Ratio = ratio * target.Scale;
  l.Area = {target.BufferX,
            target.BufferY,
            target.Width,
            target.Height,
            static_cast<double>(target.Left),
            static_cast<double>(target.Top)};
  return l;
}

// At scale 1 the value passes unchanged; otherwise it is rounded, so 101 at 1.5 becomes 152.
int Scaled(int v, double scale) { return scale == 1 ? v : static_cast<int>(std::lround(v * scale)); }

}  // namespace

void TOstrel::DrawViewerOverlay(std::chrono::steady_clock::time_point& SceneDone) {
  const TFrameTarget target = FrameTarget();
  const TOverlayLayout layout = LayoutFor(target, WindowPixelRatio(Handle()));
  // The viewer lays its texts out in client pixels of a window of the
  // picture's shape, with the whole picture's projection for Text3D.
  const int width = Scaled(layout.Width, 1 / layout.Scale), height = Scaled(layout.Height, 1 / layout.Scale);
  // For a picture 3200 wide at scale 2 the viewer sees a width of 1600; an item it puts at x 100
  // is moved to 200 below.
  TOverlay overlay(width, height, WindowPixelRatio(Handle()));
  if (target.Tile) {
    // As in a window of that size: its viewport and projection.
    GLint viewport[4];
    // This change happens outside the pass state, so the viewport has to be saved and put back by
    // hand.
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // The whole picture's projection, not the tile's share of it, so that Text3D gives places in
    // the whole picture and each tile cuts out its own part.
    glLoadMatrixd(FTileProjection);
    glMatrixMode(GL_MODELVIEW);
    DrawOverlay(overlay);
    // Set again because DrawOverlay may leave another matrix mode, and the pop must hit the
    // projection stack.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  } else {
    DrawOverlay(overlay);
  }
  // Taken after the viewer's own drawing and before its texts are laid out, so the frame time
  // shown leaves the text pass out.
  SceneDone = std::chrono::steady_clock::now();
  if (overlay.Items().empty()) return;  // nothing to draw: no GL call
  TGlyphAtlas& atlas = OverlayState().Atlas;
  std::vector<TDrawOp> ops;
  // A copy, since the place is scaled while the overlay's list stays in client pixels.
  for (TOverlay::TItem item : overlay.Items()) {
    item.X = Scaled(item.X, layout.Scale);
    item.Y = Scaled(item.Y, layout.Scale);
    AddItem(atlas, item, layout.Ratio, ops);
  }
  DrawOps(atlas, ops, layout.Area);
}

void TOstrel::DrawInterfaceOverlay(std::chrono::steady_clock::time_point FrameStart,
                                   std::chrono::steady_clock::time_point SceneDone) {
  const TFrameTarget target = FrameTarget();
  const TOverlayLayout layout = LayoutFor(target, WindowPixelRatio(Handle()));
  const int width = layout.Width, height = layout.Height;
  const double ratio = layout.Ratio;
  // May be null when nothing has needed the state yet; the tests below allow for that.
  TOstrelOverlayState* state = FOverlayState.get();
  if (ShowFrameRate) {
    state = &OverlayState();
    // A tile of a picture is no frame: it shows the figures of the last one.
    if (!target.Tile) {
      auto& frames = state->Frames;
      frames.emplace_back(SceneDone, std::chrono::duration<double, std::milli>(SceneDone - FrameStart).count());
      // What is left are the frames of the last second, so their number is the rate. The frame
      // just added has age 0 and stays, so the division below has at least 1 under it.
      std::erase_if(frames, [&](const auto& f) { return SceneDone - f.first > std::chrono::seconds(1); });
      double sum = 0;
      for (const auto& f : frames) sum += f.second;
      // Rounded to tenths: a mean of 4.26 ms is shown as 4.3.
      const double ms = std::round(sum / static_cast<double>(frames.size()) * 10) / 10;
      state->FrameRateText = std::to_string(frames.size()) + Lang(" kl./s   ", " fps   ") + FloatToStr(ms) + " ms";
    }
  } else if (state && !target.Tile) {
    // Dropping the old frames makes the count start afresh when the rate is shown again.
    state->Frames.clear();
    state->FrameRateText.clear();
  }
  const bool rate = ShowFrameRate && !state->FrameRateText.empty();
  const bool notices = state && !state->Notices.empty();
  const bool help = state && state->KeyHelpShown;
  if (!rate && !notices && !help) return;  // nothing to draw: no GL call

  TGlyphAtlas& atlas = OverlayState().Atlas;
  std::vector<TDrawOp> ops;
  const int margin = static_cast<int>(std::lround(8 * ratio));
  if (rate) {
    TTextStyle style;
    style.Anchor = TTextAnchor::TopRight;
    style.Box = true;
    AddItem(atlas, {width - margin, margin, state->FrameRateText, style}, ratio, ops);
  }
  if (notices) {
    // The newest lowest, the older ones above it.
    int bottom = height - margin;
    for (auto n = state->Notices.rbegin(); n != state->Notices.rend(); ++n) {
      TTextStyle style;
      style.Anchor = TTextAnchor::BottomCenter;
      style.Box = true;
      // Remembers where this notice's box will be. With height 600 and a margin of 8, the newest
      // ends at 592; if it is 30 high, its top is 562 and the next one ends at 558.
      const std::size_t first = ops.size();
      AddItem(atlas, {width / 2, bottom, n->Text, style}, ratio, ops);
      bottom = ops[first].Y0 - margin / 2;
    }
  }
  // Added last, so the panel lies over the notices and the frame rate.
  if (help) AddKeyHelp(atlas, KeyHelp(), width, height, ratio, ops);
  DrawOps(atlas, ops, layout.Area);
}

// Shows a notice for a time, or takes down the one with the same text when the time is 0 or less.
// A repeated text is not stacked: the old notice goes and the text returns as the newest with its
// full time.
void TOstrel::ShowMessage(std::string_view Utf8, int Milliseconds) {
  TOstrelOverlayState& state = OverlayState();
  auto& notices = state.Notices;
  auto same = std::find_if(notices.begin(), notices.end(), [&](const auto& n) { return n.Text == Utf8; });
  if (same != notices.end()) {
    // The notice holds a bare pointer, so its timer has to be deleted with it, or it would go on
    // ticking for a notice that is gone.
    delete same->Timer;
    notices.erase(same);
  }
  if (Milliseconds > 0 && !Utf8.empty()) {
    if (notices.size() >= kMostNotices) {
      delete notices.front().Timer;
      notices.erase(notices.begin());
    }
    auto* timer = new TTimer(this);
    timer->SetInterval(static_cast<unsigned>(Milliseconds));
    // The timer identifies its notice, because positions in the list shift as others expire.
    timer->OnTimer = [this, timer](TObject*) { NoticeExpired(timer); };
    timer->SetEnabled(true);
    notices.push_back({std::string(Utf8), timer});
  }
  // Drawn in every case, so a notice that was taken down disappears at once.
  RenderFrame();
}

void TOstrel::NoticeExpired(TTimer* Timer) {
  auto& notices = OverlayState().Notices;
  auto found = std::find_if(notices.begin(), notices.end(), [&](const auto& n) { return n.Timer == Timer; });
  // No notice has this timer any more, so there is nothing to remove or delete.
  if (found == notices.end()) return;
  // The entry goes first, so the list holds no pointer to a deleted timer.
  notices.erase(found);
  delete Timer;  // from its own tick, which the timer allows
  RenderFrame();
}

// The texts now showing, oldest first; empty when no overlay state exists.
std::vector<std::string> TOstrel::Messages() const {
  std::vector<std::string> texts;
  if (FOverlayState)
    for (const auto& n : FOverlayState->Notices) texts.push_back(n.Text);
  return texts;
}
