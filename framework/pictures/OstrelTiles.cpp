#include "pictures/OstrelTiles.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

#include "form/OstrelWords.h"
#include "glstate/Framebuffers.h"
#include "glstate/GlState.h"
#include "glstate/PixelRead.h"
#include "pictures/SnapshotView.h"

// What the tile drawing reaches inside the viewer: one frame drawn for a
// tile, never presented.
struct TOstrelTileAccess {
  // Draws one frame into the bound target; true when TOstrel's RenderFrame
  // drew it (an override may draw nothing through it).
  static bool DrawTile(TOstrel& Form, const TOstrel::TFrameTarget& Target, const double (&Projection)[16]) {
    Form.FTileTarget = Target;
    std::copy(std::begin(Projection), std::end(Projection), std::begin(Form.FTileProjection));
    Form.FDrawingTile = true;
    Form.FTileDrawn = false;
    Form.RenderFrame();
    Form.FDrawingTile = false;
    return Form.FTileDrawn;
  }
  // Whether the frame fills section cuts, which needs a stencil buffer.
  static bool NeedsStencil(const TOstrel& Form) { return Form.SectionsCut() && Form.SectionCaps(); }
  // Every tile of a picture is one frame of the viewer's text cache: the
  // texts each tile draws again stay cached from one tile to the next.
  class TPictureTexts {
   public:
    explicit TPictureTexts(TOstrel& Form) : FForm(Form) { FForm.BeginTextFrame(); }
    ~TPictureTexts() { FForm.EndTextFrame(); }
    TPictureTexts(const TPictureTexts&) = delete;
    TPictureTexts& operator=(const TPictureTexts&) = delete;

   private:
    TOstrel& FForm;
  };
};

namespace {

// An off-screen target of the window's format (RGB, 16-bit depth; with a
// stencil for frames that fill section cuts), bound
// while it lives; the bindings before it come back with it.
class TOffscreenTarget {
 public:
  TOffscreenTarget(const TFramebufferApi& Api, int Size, bool Stencil) : FApi(Api) {
    if (Api.Separate) {
      glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &FDrawBinding);
      glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &FReadBinding);
    } else {
      glGetIntegerv(GL_FRAMEBUFFER_BINDING, &FDrawBinding);
      FReadBinding = FDrawBinding;
    }
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &FRenderbufferBinding);
    while (glGetError() != GL_NO_ERROR) {
    }
    FApi.GenFramebuffers(1, &FFramebuffer);
    FApi.GenRenderbuffers(2, FRenderbuffers);
    FApi.BindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
    FApi.BindRenderbuffer(GL_RENDERBUFFER, FRenderbuffers[0]);
    FApi.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, Size, Size);
    FApi.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FRenderbuffers[0]);
    FApi.BindRenderbuffer(GL_RENDERBUFFER, FRenderbuffers[1]);
    FApi.RenderbufferStorage(GL_RENDERBUFFER, Stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16, Size, Size);
    FApi.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, FRenderbuffers[1]);
    if (Stencil)
      FApi.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, FRenderbuffers[1]);
    // The driver counts a polygon stipple's rows from the end its buffer
    // is stored from: stored as the window's are, a tile's stipple runs as
    // the window's does.
    if (FApi.FramebufferParameteriMESA) {
      FApi.FramebufferParameteriMESA(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, 1);
      // The driver refuses the flip with a stencil (a picture's section
      // cuts): the tiles are then stored as drawn, and only a polygon
      // stipple's rows may start elsewhere.
      if (Stencil) glGetError();
    }
    FComplete = glGetError() == GL_NO_ERROR && FApi.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  }
  ~TOffscreenTarget() {
    if (FApi.Separate) {
      FApi.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(FDrawBinding));
      FApi.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(FReadBinding));
    } else {
      FApi.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(FDrawBinding));
    }
    FApi.BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(FRenderbufferBinding));
    FApi.DeleteRenderbuffers(2, FRenderbuffers);
    FApi.DeleteFramebuffers(1, &FFramebuffer);
  }
  TOffscreenTarget(const TOffscreenTarget&) = delete;
  TOffscreenTarget& operator=(const TOffscreenTarget&) = delete;
  bool Complete() const { return FComplete; }

 private:
  const TFramebufferApi& FApi;
  GLint FDrawBinding = 0, FReadBinding = 0, FRenderbufferBinding = 0;
  GLuint FFramebuffer = 0;
  GLuint FRenderbuffers[2] = {};
  bool FComplete = false;
};

// The reason when the sink stopped the drawing.
const char* Stopped() { return Lang("zapis przerwany", "writing stopped"); }

}  // namespace

std::string PictureSizeError(int Width, int Height, int Supersample) {
  if (Width < 1 || Height < 1 || Width > kMaxPictureSide || Height > kMaxPictureSide)
    return Lang("Rozmiar zdjęcia musi wynosić od 1x1 do ", "The picture's size must be from 1x1 to ") +
           std::to_string(kMaxPictureSide) + "x" + std::to_string(kMaxPictureSide) + Lang(" pikseli", " pixels");
  if (Supersample < 1 || Supersample > kMaxSupersample)
    return Lang("Nadpróbkowanie musi wynosić od 1 do ", "Supersampling must be from 1 to ") +
           std::to_string(kMaxSupersample);
  return "";
}

namespace {

// A picture drawn band by band, on demand: each band is one row of tiles,
// the picture's rows from the top. The GL state is saved while it lives
// and put back when it goes.
class TTiledPicture {
 public:
  TTiledPicture(TOstrel& Form, int Width, int Height, int Supersample, const TTileOptions& Options);
  TTiledPicture(const TTiledPicture&) = delete;
  TTiledPicture& operator=(const TTiledPicture&) = delete;

  // Why it cannot be drawn (Polish), or empty.
  const std::string& Error() const { return FError; }
  int Bands() const { return FRows; }
  int BandTop(int band) const { return band * FTileH; }
  int BandHeight(int band) const { return std::min(FTileH, FHeight - band * FTileH); }
  int Tiles() const { return FRows * FColumns; }
  // Draws band Band into Band(); false, with Error, when a tile drew nothing.
  bool Draw(int Band, const TTileProgress& Progress);
  // The band drawn last: BandHeight rows of Width x 3 bytes.
  const std::uint8_t* Band() const { return FBand.get(); }

 private:
  void DrawTile(int row, int column);

  TOstrel& FForm;
  const int FWidth, FHeight, FK, FMargin;
  const TOstrelTileAccess::TPictureTexts FTexts;
  const TSavedGlState FSaved;  // everything a picture's drawing changes
  TFramebufferApi FApi;
  std::unique_ptr<TOffscreenTarget> FOffscreen;
  std::string FError;
  int FInsideX = 0, FInsideY = 0, FTileW = 0, FTileH = 0, FColumns = 0, FRows = 0;
  int FSectionColumns = 0, FSectionRows = 0;
  TFrustum FFrustum;
  std::unique_ptr<std::uint8_t[]> FBand, FTile;
  std::vector<unsigned> FSums;
  GLfloat FLineWidth = 1, FPointSize = 1;
  GLint FStippleRepeat = 1, FStipplePattern = 0xFFFF;
  // The polygon stipple each tile draws with, each bit k x k drawn pixels
  // (the pattern set before the frame, where its repeat allows that).
  bool FScaledStipple = false;
  std::uint8_t FStipple[128] = {};
  double FScale = 1;            // drawn pixels per window pixel
  double FProjection[16] = {};  // the whole picture's
  // Room around a tile's inside in the target, so that its place there
  // keeps the stipple's rows and columns where the picture has them.
  int FAlign = 0;
};

// A polygon stipple's pattern is laid on the target's pixels 32 by 32.
constexpr int kStipplePeriod = 32;

// The pattern with each bit k x k times as large, when its repeat times k
// still fits 32 each way; false otherwise (and for the plain pattern).
bool ScaledStipple(const std::uint8_t (&Mask)[128], int k, std::uint8_t (&Out)[128]) {
  const auto bit = [&Mask](int x, int y) { return (Mask[y * 4 + x / 8] >> (7 - x % 8)) & 1; };
  if (std::all_of(std::begin(Mask), std::end(Mask), [](std::uint8_t b) { return b == 0xFF; })) return false;
  // The least repeat each way: a power of two, as 32 is.
  const auto repeats = [&](int p, bool columns) {
    for (int y = 0; y < kStipplePeriod; ++y)
      for (int x = 0; x < kStipplePeriod; ++x)
        if (bit(x, y) != (columns ? bit(x % p, y) : bit(x, y % p))) return false;
    return true;
  };
  int px = 1, py = 1;
  while (!repeats(px, true)) px *= 2;
  while (!repeats(py, false)) py *= 2;
  if (kStipplePeriod % (px * k) != 0 || kStipplePeriod % (py * k) != 0) return false;
  std::fill(std::begin(Out), std::end(Out), std::uint8_t{0});
  for (int y = 0; y < kStipplePeriod; ++y)
    for (int x = 0; x < kStipplePeriod; ++x)
      if (bit(x / k % px, y / k % py)) Out[y * 4 + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  return true;
}

// Drawn pixels around a tile's inside that are drawn and thrown away: more
// than half the widest line or point the driver draws, at least 32.
int DriverMargin() {
  GLfloat widest = 1;
  for (const GLenum range : {GL_ALIASED_LINE_WIDTH_RANGE, GL_SMOOTH_LINE_WIDTH_RANGE, GL_ALIASED_POINT_SIZE_RANGE,
                             GL_SMOOTH_POINT_SIZE_RANGE}) {
    GLfloat r[2] = {1, 1};
    glGetFloatv(range, r);
    widest = std::max({widest, r[0], r[1]});
  }
  return std::max(32, static_cast<int>(std::ceil(widest / 2)) + 2);
}

TTiledPicture::TTiledPicture(TOstrel& Form, int Width, int Height, int Supersample, const TTileOptions& Options)
    : FForm(Form),
      FWidth(Width),
      FHeight(Height),
      FK(Supersample),
      FMargin(Options.Margin < 0 ? DriverMargin() : Options.Margin),
      FTexts(Form) {
  if (!FSaved.Saved()) {
    FError = Lang("scena zostawiła pełny stos atrybutów OpenGL", "the scene left an OpenGL attribute stack full");
    return;
  }
  const int k = FK;
  GLint maxViewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  if (Options.MaxViewport > 0)
    for (GLint& side : maxViewport) side = std::min(side, static_cast<GLint>(Options.MaxViewport));
  const int drawnW = Width * k, drawnH = Height * k;
  const int tileLimit = std::max(Options.TileSize, k);
  if (Options.UseFramebuffer && FApi.Load()) {
    GLint maxRenderbuffer = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    const int largest = std::max(drawnW, drawnH);
    // One tile needs no room around it: it is where the picture is.
    FAlign = std::min(tileLimit, static_cast<int>(maxRenderbuffer)) >= largest ? 0 : kStipplePeriod - 1;
    const int limit = std::min({static_cast<int>(maxRenderbuffer) - FAlign, tileLimit, largest});
    const int inside = limit / k * k;
    if (inside > 0) {
      FOffscreen = std::make_unique<TOffscreenTarget>(FApi, inside + FAlign, TOstrelTileAccess::NeedsStencil(Form));
      if (FOffscreen->Complete())
        FInsideX = FInsideY = inside;
      else
        FOffscreen.reset();
    }
  }
  if (!FOffscreen) {
    const bool oneTile =
        std::min(tileLimit, Form.ClientWidth()) >= drawnW && std::min(tileLimit, Form.ClientHeight()) >= drawnH;
    FAlign =
        oneTile || std::min(Form.ClientWidth(), Form.ClientHeight()) < 2 * kStipplePeriod + k ? 0 : kStipplePeriod - 1;
    FInsideX = std::min({tileLimit, Form.ClientWidth() - FAlign, drawnW}) / k * k;
    FInsideY = std::min({tileLimit, Form.ClientHeight() - FAlign, drawnH}) / k * k;
    if (FInsideX <= 0 || FInsideY <= 0) {
      FError = Lang("okno jest za małe, by rysować w nim kafelki, a sterownik nie ma buforów poza ekranem",
                    "the window is too small to draw tiles in, and the driver has no off-screen buffers");
      return;
    }
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
  }
  // The tiles, in picture pixels; a tile's inside is k times that in drawn
  // pixels. Each tile is drawn through the viewport of its section, moved
  // by the tile's place in it, so nothing is cut at a tile's border. A
  // picture wider or taller than the largest viewport is cut into sections,
  // each through its part of the frustum with a margin at its inner borders.
  FTileW = FInsideX / k;
  FTileH = FInsideY / k;
  FColumns = (Width + FTileW - 1) / FTileW;
  FRows = (Height + FTileH - 1) / FTileH;
  const auto sectionTiles = [this](int drawn, int inside, int limit) {
    return drawn <= limit ? drawn / inside + 1 : std::max(1, (limit - 2 * FMargin) / inside);
  };
  FSectionColumns = sectionTiles(drawnW, FInsideX, maxViewport[0]);
  FSectionRows = sectionTiles(drawnH, FInsideY, maxViewport[1]);
  FFrustum = ProjectionFrustum(Form, Width, Height);
  FBand = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(Width) * FTileH * 3);
  FTile = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(FInsideX) * FInsideY * 3);
  glGetFloatv(GL_LINE_WIDTH, &FLineWidth);
  glGetFloatv(GL_POINT_SIZE, &FPointSize);
  glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &FStippleRepeat);
  glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &FStipplePattern);
  if (k > 1) {
    std::uint8_t mask[128];
    ReadPolygonStipple(mask);
    FScaledStipple = ScaledStipple(mask, k, FStipple);
  }
  // The viewer's texts and window rectangles scale as the scene does: by
  // the picture's width over the window's, the frustum's width being fixed.
  FScale = static_cast<double>(drawnW) / std::max(1, Form.ClientWidth());
  if (Form.ClientWidth() <= 0) FScale = k;
  // An orthographic box keeps its height (the scale) instead.
  if (FFrustum.Orthographic) FScale = Form.ClientHeight() > 0 ? static_cast<double>(drawnH) / Form.ClientHeight() : k;
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  MultiplyFrustum(FFrustum);
  glGetDoublev(GL_PROJECTION_MATRIX, FProjection);
  glPopMatrix();
  glMatrixMode(static_cast<GLenum>(mode));
}

bool TTiledPicture::Draw(int Band, const TTileProgress& Progress) {
  if (!FError.empty()) return false;
  for (int column = 0; column < FColumns; ++column) {
    DrawTile(Band, column);
    if (!FError.empty()) return false;
    if (Progress) Progress(Band * FColumns + column + 1, Tiles());
  }
  return true;
}

void TTiledPicture::DrawTile(int row, int column) {
  const int k = FK, margin = FMargin;
  const int drawnW = FWidth * k, drawnH = FHeight * k;
  const TFrustum& f = FFrustum;
  // A plane of the frustum at a drawn pixel's edge; the picture's own
  // edges exactly.
  const auto plane = [](double low, double high, int at, int size) {
    if (at == 0) return low;
    if (at == size) return high;
    return low + (high - low) * at / size;
  };
  const int top = row * FTileH;
  const int bandH = std::min(FTileH, FHeight - top);
  // Drawn rows count from the bottom, as OpenGL counts them.
  const int h = bandH * k, tileBottom = drawnH - (top + bandH) * k;
  const int sectionTop = row / FSectionRows * FSectionRows * FTileH * k;
  const int sectionBottom = std::max(0, drawnH - sectionTop - FSectionRows * FTileH * k);
  const int y0 = sectionBottom > 0 ? sectionBottom - margin : 0;
  const int y1 = sectionTop > 0 ? drawnH - sectionTop + margin : drawnH;
  const int left = column * FTileW;
  const int w = std::min(FTileW, FWidth - left) * k, tileLeft = left * k;
  const int sectionLeft = column / FSectionColumns * FSectionColumns * FTileW * k;
  const int sectionRight = std::min(drawnW, sectionLeft + FSectionColumns * FTileW * k);
  const int x0 = sectionLeft > 0 ? sectionLeft - margin : 0;
  const int x1 = sectionRight < drawnW ? sectionRight + margin : drawnW;
  // The tile's inside goes where the stipple's rows and columns are the
  // picture's.
  const int bufferX = FAlign > 0 ? tileLeft % kStipplePeriod : 0;
  const int bufferY = FAlign > 0 ? tileBottom % kStipplePeriod : 0;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glViewport(x0 - tileLeft + bufferX, y0 - tileBottom + bufferY, x1 - x0, y1 - y0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  TFrustum part = f;
  part.Left = plane(f.Left, f.Right, x0, drawnW);
  part.Right = plane(f.Left, f.Right, x1, drawnW);
  part.Bottom = plane(f.Bottom, f.Top, y0, drawnH);
  part.Top = plane(f.Bottom, f.Top, y1, drawnH);
  MultiplyFrustum(part);
  glMatrixMode(GL_MODELVIEW);
  // Lines and points as wide as the window's frame shows them.
  glLineWidth(FLineWidth * static_cast<float>(k));
  glPointSize(FPointSize * static_cast<float>(k));
  // A line stipple's dashes as long as in the window's frame.
  if (k > 1) glLineStipple(std::min(256, FStippleRepeat * k), static_cast<GLushort>(FStipplePattern));
  if (FScaledStipple) SetPolygonStipple(FStipple);
  TOstrel::TFrameTarget target;
  target.PictureWidth = drawnW;
  target.PictureHeight = drawnH;
  target.Left = tileLeft;
  target.Top = top * k;
  target.Width = w;
  target.Height = h;
  target.BufferX = bufferX;
  target.BufferY = bufferY;
  target.Scale = FScale;
  target.Tile = true;
  const bool drawn = TOstrelTileAccess::DrawTile(FForm, target, FProjection);
  glPopAttrib();
  if (!drawn) {
    FError = Lang("okno nie ma obrazu do zapisania", "the window has no picture to write");
    return;
  }
  ReadRgbBottomUp(bufferX, bufferY, w, h, FTile.get());
  // The tile's rows count from the bottom; the band's from the top. Each
  // picture pixel is the rounded mean of its k x k drawn ones.
  const int outW = w / k;
  for (int y = 0; y < bandH; ++y) {
    std::uint8_t* out = FBand.get() + (static_cast<std::size_t>(y) * FWidth + left) * 3;
    if (k == 1) {
      std::memcpy(out, FTile.get() + static_cast<std::size_t>(h - 1 - y) * w * 3, static_cast<std::size_t>(w) * 3);
      continue;
    }
    FSums.assign(static_cast<std::size_t>(outW) * 3, 0);
    for (int j = 0; j < k; ++j) {
      const std::uint8_t* in = FTile.get() + static_cast<std::size_t>(h - 1 - (y * k + j)) * w * 3;
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) FSums[static_cast<std::size_t>(x / k) * 3 + c] += in[x * 3 + c];
    }
    const auto count = static_cast<unsigned>(k * k);
    for (std::size_t i = 0; i < FSums.size(); ++i) out[i] = static_cast<std::uint8_t>((FSums[i] + count / 2) / count);
  }
}

// Why a picture cannot be drawn at all, before anything is set up.
std::string PictureError(TOstrel& Form, int Width, int Height, int Supersample) {
  std::string error = PictureSizeError(Width, Height, Supersample);
  if (error.empty() && !Form.HasRenderingContext())
    error = Lang("okno nie ma obrazu do zapisania", "the window has no picture to write");
  return error;
}

}  // namespace

bool DrawPicture(TOstrel& Form, int Width, int Height, int Supersample, const TBandSink& Sink,
                 const TTileProgress& Progress, const TTileOptions& Options, std::string& Reason) {
  Reason = PictureError(Form, Width, Height, Supersample);
  if (!Reason.empty()) return false;
  TTiledPicture picture(Form, Width, Height, Supersample, Options);
  for (int band = 0; band < picture.Bands(); ++band) {
    if (!picture.Draw(band, Progress)) break;
    if (!Sink(picture.Band(), picture.BandTop(band), picture.BandHeight(band))) {
      Reason = Stopped();
      return false;
    }
  }
  Reason = picture.Error();
  return Reason.empty();
}

TOstrelImage CapturePicture(TOstrel& Form, int Width, int Height, int Supersample, const TTileOptions& Options,
                            std::string* Reason) {
  TOstrelImage image;
  std::string why = PictureSizeError(Width, Height, Supersample);
  if (why.empty()) {
    image.Width = Width;
    image.Height = Height;
    image.Channels = 3;
    image.Pixels.resize(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) * 3);
    const auto sink = [&image](const std::uint8_t* rows, int first, int count) {
      std::memcpy(image.Pixel(0, first), rows, static_cast<std::size_t>(image.Width) * 3 * count);
      return true;
    };
    if (!DrawPicture(Form, Width, Height, Supersample, sink, {}, Options, why)) image = {};
  }
  if (Reason) *Reason = why;
  return image;
}

std::vector<TPngText> SnapshotTexts(const TOstrelView& View) {
  return {{"Software", "Ostrel " OSTREL_FRAMEWORK_VERSION}, {kSnapshotViewChunk, View.ToText()}};
}

TPngWriteResult WritePicture(TOstrel& Form, const std::string& Path, int Width, int Height, int Supersample,
                             bool Replace, const TTileProgress& Progress, const TTileOptions& Options) {
  if (const std::string error = PictureError(Form, Width, Height, Supersample); !error.empty())
    return {TPngError::CannotWrite, error};
  const std::vector<TPngText> texts = SnapshotTexts(Form.View());
  TTiledPicture picture(Form, Width, Height, Supersample, Options);
  if (!picture.Error().empty()) return {TPngError::CannotWrite, picture.Error()};
  // The writer asks for the rows from the top: each new band is drawn when
  // its first row is asked for.
  int band = -1;
  TPngRows rows;
  rows.Width = Width;
  rows.Height = Height;
  rows.Row = [&](int y) -> const std::uint8_t* {
    if (band < 0 || y >= picture.BandTop(band) + picture.BandHeight(band)) {
      ++band;
      if (!picture.Draw(band, Progress)) return nullptr;
    }
    return picture.Band() + static_cast<std::size_t>(y - picture.BandTop(band)) * static_cast<std::size_t>(Width) * 3;
  };
  TPngWriteResult result = WritePngRows(Path, rows, texts, Replace);
  if (!result.Ok() && !picture.Error().empty()) result.Detail = picture.Error();
  return result;
}
