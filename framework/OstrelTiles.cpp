/*
 * Draws a viewer's scene at a size independent of its window, as tiles joined into full-width
 * bands of RGB rows. DrawPicture is the core: it saves the GL state, picks an off-screen target or
 * else the window's back buffer, gives each tile its viewport and frustum, averages the
 * supersampled pixels and hands each finished band, top to bottom, to a sink. CapturePicture's
 * sink copies the bands into an image in memory; WritePicture's feeds them to a PNG writer. All of
 * it needs the viewer's GL context to be current, and failures come back as a reason in text for
 * the user.
 */
#include "OstrelTiles.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "OstrelSnapshot.h"

// What the tile drawing reaches inside the viewer: one frame drawn for a
// tile, never presented.
struct TOstrelTileAccess {
  // Draws one frame into the bound target; true when TOstrel's RenderFrame
  // drew it (an override may draw nothing through it).
  static bool DrawTile(TOstrel& Form) {
    // FTileDrawn is cleared before the frame, so a tile drawn earlier cannot count as success for
    // this one. FDrawingTile is set only for the length of the RenderFrame call.
    Form.FDrawingTile = true;
    Form.FTileDrawn = false;
    Form.RenderFrame();
    Form.FDrawingTile = false;
    return Form.FTileDrawn;
  }
};

namespace {

// Looks for the name as a whole word in the space-separated extension list. A hit inside a longer
// name does not count: "GL_EXT_texture" is not found in "GL_EXT_texture3D", and the search goes on
// one character further. No list, as without a current context, gives false.
bool HasExtension(std::string_view name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!text) return false;
  const std::string_view all(text);
  for (std::size_t at = all.find(name); at != std::string_view::npos; at = all.find(name, at + 1)) {
    const bool starts = at == 0 || all[at - 1] == ' ';
    const std::size_t end = at + name.size();
    if (starts && (end == all.size() || all[end] == ' ')) return true;
  }
  return false;
}

// The framebuffer functions, of the core-style extension or the older one
// (the same signatures and enumerants).
struct TFramebufferApi {
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
  // Set with the ARB extension only. It decides whether TOffscreenTarget saves and restores one
  // framebuffer binding or two.
  bool Separate = false;  // separate draw and read bindings

  // Chooses one family of names and takes every function from it, never a mixture. The chain stops
  // at the first function that is missing and gives false, upon which DrawPicture draws in the
  // window instead.
  bool Load() {
    const char* suffix = nullptr;
    if (HasExtension("GL_ARB_framebuffer_object")) {
      suffix = "";
      Separate = true;
    } else if (HasExtension("GL_EXT_framebuffer_object")) {
      suffix = "EXT";
    } else {
      return false;
    }
    // The pointer's type comes from the member passed in, so a single lambda serves all the
    // signatures. For the older extension "glGenFramebuffers" is looked up as
    // "glGenFramebuffersEXT".
    const auto get = [suffix](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
          wglGetProcAddress((std::string(name) + suffix).c_str()));
      return function != nullptr;
    };
    return get(GenFramebuffers, "glGenFramebuffers") && get(DeleteFramebuffers, "glDeleteFramebuffers") &&
           get(BindFramebuffer, "glBindFramebuffer") && get(FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
           get(CheckFramebufferStatus, "glCheckFramebufferStatus") && get(GenRenderbuffers, "glGenRenderbuffers") &&
           get(DeleteRenderbuffers, "glDeleteRenderbuffers") && get(BindRenderbuffer, "glBindRenderbuffer") &&
           get(RenderbufferStorage, "glRenderbufferStorage");
  }
};

// An off-screen target of the window's format (RGB, 16-bit depth), bound
// while it lives; the bindings before it come back with it.
class TOffscreenTarget {
 public:
  // Saves the current bindings, then creates and binds a square target of Size x Size pixels.
  // Failure is reported through Complete() alone; the destructor puts the bindings back in either
  // case.
  TOffscreenTarget(const TFramebufferApi& Api, int Size) : FApi(Api) {
    if (Api.Separate) {
      glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &FDrawBinding);
      glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &FReadBinding);
    } else {
      glGetIntegerv(GL_FRAMEBUFFER_BINDING, &FDrawBinding);
      FReadBinding = FDrawBinding;
    }
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &FRenderbufferBinding);
    // Errors left by earlier calls are drained here, so that the glGetError check below speaks
    // only for this target's allocation, for example when memory runs out.
    while (glGetError() != GL_NO_ERROR) {
    }
    FApi.GenFramebuffers(1, &FFramebuffer);
    FApi.GenRenderbuffers(2, FRenderbuffers);
    FApi.BindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
    FApi.BindRenderbuffer(GL_RENDERBUFFER, FRenderbuffers[0]);
    FApi.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, Size, Size);
    FApi.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FRenderbuffers[0]);
    FApi.BindRenderbuffer(GL_RENDERBUFFER, FRenderbuffers[1]);
    FApi.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, Size, Size);
    FApi.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, FRenderbuffers[1]);
    FComplete = glGetError() == GL_NO_ERROR && FApi.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  }
  // Deleting a bound object would bind zero in its place, so the earlier bindings return first and
  // the objects are deleted once nothing here holds them bound.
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
  // Held by reference: the function table has to outlive the target, because the destructor calls
  // through it. DrawPicture declares its table before the target for that reason.
  const TFramebufferApi& FApi;
  GLint FDrawBinding = 0, FReadBinding = 0, FRenderbufferBinding = 0;
  GLuint FFramebuffer = 0;
  GLuint FRenderbuffers[2] = {};
  bool FComplete = false;
};

// Everything a picture's drawing changes, saved and put back: the
// attributes, the client's pixel store, both matrices, a bound pack buffer.
class TSavedState {
 public:
  // The matrices are read out rather than pushed, because the attribute stacks do not hold them
  // and the projection stack may be only two levels deep.
  TSavedState() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glGetDoublev(GL_PROJECTION_MATRIX, FProjection);
    glGetDoublev(GL_MODELVIEW_MATRIX, FModelView);
    if (HasExtension("GL_ARB_pixel_buffer_object")) {
      FBindBuffer = reinterpret_cast<PFNGLBINDBUFFERPROC>(wglGetProcAddress("glBindBuffer"));
      if (FBindBuffer) glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &FPackBuffer);
      // With a pack buffer bound, glReadPixels would take the tile's address as an offset into
      // that buffer instead of writing to memory.
      if (FBindBuffer && FPackBuffer != 0) FBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    // Rows are read tightly packed, as the averaging in DrawPicture indexes them by w * 3 bytes.
    // With an alignment of 4 a row of 5 pixels would take 16 bytes, not 15.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
  }
  // The attributes are popped last, since that also restores the matrix mode which the two loads
  // above it change.
  ~TSavedState() {
    if (FBindBuffer && FPackBuffer != 0) FBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(FPackBuffer));
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(FProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(FModelView);
    glPopClientAttrib();
    glPopAttrib();
  }
  TSavedState(const TSavedState&) = delete;
  TSavedState& operator=(const TSavedState&) = delete;

 private:
  GLdouble FProjection[16] = {}, FModelView[16] = {};
  PFNGLBINDBUFFERPROC FBindBuffer = nullptr;
  GLint FPackBuffer = 0;
};

// The reason when the sink stopped the drawing.
constexpr const char* kStopped = "zapis przerwany";

}  // namespace

// Gives the message for the user, or an empty string when the size and the supersampling are both
// in range. Every entry point asks it before allocating memory or starting a file.
std::string PictureSizeError(int Width, int Height, int Supersample) {
  if (Width < 1 || Height < 1 || Width > kMaxPictureSide || Height > kMaxPictureSide)
    return "Rozmiar zdjęcia musi wynosić od 1x1 do " + std::to_string(kMaxPictureSide) + "x" +
           std::to_string(kMaxPictureSide) + " pikseli";
  if (Supersample < 1 || Supersample > kMaxSupersample)
    return "Nadpróbkowanie musi wynosić od 1 do " + std::to_string(kMaxSupersample);
  return "";
}

// Returns true with Reason empty once every band has gone to the sink, false with Reason set
// otherwise. Bands already delivered are not taken back, so a caller has to discard a partial
// result itself.
bool DrawPicture(TOstrel& Form, int Width, int Height, int Supersample, const TBandSink& Sink,
                 const TTileProgress& Progress, const TTileOptions& Options, std::string& Reason) {
  Reason = PictureSizeError(Width, Height, Supersample);
  if (!Reason.empty()) return false;
  if (!Form.HasRenderingContext()) {
    Reason = "okno nie ma obrazu do zapisania";
    return false;
  }
  const int k = Supersample;
  const int margin = std::max(0, Options.Margin);
  // Declared before the off-screen target, hence destroyed after it: the window's framebuffer is
  // bound again by the time the popped attributes restore its draw and read buffers.
  const TSavedState saved;

  GLint maxViewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  if (Options.MaxViewport > 0)
    for (GLint& side : maxViewport) side = std::min(side, static_cast<GLint>(Options.MaxViewport));
  const int drawnW = Width * k, drawnH = Height * k;
  TFramebufferApi api;
  std::unique_ptr<TOffscreenTarget> offscreen;
  int insideX = 0, insideY = 0;
  // At least k, so that a tile holds one whole picture pixel even when TileSize is smaller than
  // the supersampling.
  const int tileLimit = std::max(Options.TileSize, k);
  if (Options.UseFramebuffer && api.Load()) {
    GLint maxRenderbuffer = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    const int limit = std::min({static_cast<int>(maxRenderbuffer), tileLimit, std::max(drawnW, drawnH)});
    // Rounded down to a multiple of k, so that no picture pixel is split between two tiles: a
    // limit of 1000 with k = 3 gives 999.
    const int inside = limit / k * k;
    if (inside > 0) {
      offscreen = std::make_unique<TOffscreenTarget>(api, inside);
      if (offscreen->Complete())
        insideX = insideY = inside;
      else
        offscreen.reset();
    }
  }
  // Tiles drawn in the window must fit its client area, as pixels outside it have no defined
  // contents to read back. Only a client area narrower or lower than k leaves no room for a tile.
  if (!offscreen) {
    insideX = std::min({tileLimit, Form.ClientWidth(), drawnW}) / k * k;
    insideY = std::min({tileLimit, Form.ClientHeight(), drawnH}) / k * k;
    if (insideX <= 0 || insideY <= 0) {
      Reason = "okno jest za małe, by rysować w nim kafelki, a sterownik nie ma buforów poza ekranem";
      return false;
    }
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
  }

  // The tiles, in picture pixels; a tile's inside is k times that in drawn
  // pixels. Each tile is drawn through the viewport of its section, moved
  // by the tile's place in it, so nothing is cut at a tile's border. A
  // picture wider or taller than the largest viewport is cut into sections,
  // each through its part of the frustum with a margin at its inner borders.
  const int tileW = insideX / k, tileH = insideY / k;
  // Rounded up, so the last tile may be partial: a width of 1000 in tiles of 256 gives 4 columns,
  // the last 232 pixels wide.
  const int columns = (Width + tileW - 1) / tileW, rows = (Height + tileH - 1) / tileH;
  // The number of tiles in a section along one side. A side within the limit gets a count no
  // smaller than its number of tiles, so it forms one section. Otherwise room for both margins is
  // taken off first: a limit of 4096, a margin of 16 and tiles of 1024 give 4064 / 1024 = 3.
  const auto sectionTiles = [margin](int drawn, int inside, int limit) {
    return drawn <= limit ? drawn / inside + 1 : std::max(1, (limit - 2 * margin) / inside);
  };
  const int sectionColumns = sectionTiles(drawnW, insideX, maxViewport[0]);
  const int sectionRows = sectionTiles(drawnH, insideY, maxViewport[1]);
  const TFrustum f = ProjectionFrustum(Form, Width, Height);
  // A plane of the frustum at a drawn pixel's edge; the picture's own
  // edges exactly.
  const auto plane = [](double low, double high, int at, int size) {
    if (at == 0) return low;
    if (at == size) return high;
    return low + (high - low) * at / size;
  };
  // One band of full picture width, reused for every row of tiles. It starts uninitialised; the
  // tiles of a row together fill every pixel of it that the sink is given.
  const auto band = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(Width) * tileH * 3);
  const auto tile = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(insideX) * insideY * 3);
  std::vector<unsigned> sums;
  GLfloat lineWidth = 1, pointSize = 1;
  glGetFloatv(GL_LINE_WIDTH, &lineWidth);
  glGetFloatv(GL_POINT_SIZE, &pointSize);

  for (int row = 0; row < rows; ++row) {
    const int top = row * tileH;
    const int bandH = std::min(tileH, Height - top);
    // Drawn rows count from the bottom, as OpenGL counts them.
    const int h = bandH * k, tileBottom = drawnH - (top + bandH) * k;
    // The division rounds down to the first row of the section: with 3 rows in a section, row 4
    // belongs to the one starting at row 3. This offset counts from the top, the next from the
    // bottom, where a last section reaching past the picture is held at 0.
    const int sectionTop = row / sectionRows * sectionRows * tileH * k;
    const int sectionBottom = std::max(0, drawnH - sectionTop - sectionRows * tileH * k);
    const int y0 = sectionBottom > 0 ? sectionBottom - margin : 0;
    const int y1 = sectionTop > 0 ? drawnH - sectionTop + margin : drawnH;
    for (int column = 0; column < columns; ++column) {
      const int left = column * tileW;
      const int w = std::min(tileW, Width - left) * k, tileLeft = left * k;
      const int sectionLeft = column / sectionColumns * sectionColumns * tileW * k;
      const int sectionRight = std::min(drawnW, sectionLeft + sectionColumns * tileW * k);
      // Margins go only on borders shared with another section; the picture's outer edges keep the
      // frustum's own planes.
      const int x0 = sectionLeft > 0 ? sectionLeft - margin : 0;
      const int x1 = sectionRight < drawnW ? sectionRight + margin : drawnW;
      glPushAttrib(GL_ALL_ATTRIB_BITS);
      // Shifts the section so that the tile's lower left corner lands on pixel 0, 0. For drawnW
      // 10000, tiles of 1024, 3 to a section and a margin of 16, column 4 has its section from
      // 3072 to 6144, so x0 = 3056, x1 = 6160, and the viewport starts at 3056 - 4096 = -1040 with
      // a width of 3104.
      glViewport(x0 - tileLeft, y0 - tileBottom, x1 - x0, y1 - y0);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      // The frustum covers exactly the pixels of the viewport, margins included, which keeps the
      // scale equal in all sections. Near and far are the same for each tile, so depths agree
      // across borders.
      glFrustum(plane(f.Left, f.Right, x0, drawnW), plane(f.Left, f.Right, x1, drawnW),
                plane(f.Bottom, f.Top, y0, drawnH), plane(f.Bottom, f.Top, y1, drawnH), f.Near, f.Far);
      glMatrixMode(GL_MODELVIEW);
      // Lines and points as wide as the window's frame shows them.
      glLineWidth(lineWidth * static_cast<float>(k));
      glPointSize(pointSize * static_cast<float>(k));
      const bool drawn = TOstrelTileAccess::DrawTile(Form);
      // Undoes the scaled line width and point size along with whatever attributes the scene
      // changed, so each tile starts from the same state.
      glPopAttrib();
      if (!drawn) {
        Reason = "okno nie ma obrazu do zapisania";
        return false;
      }
      glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, tile.get());
      // The tile's rows count from the bottom; the band's from the top. Each
      // picture pixel is the rounded mean of its k x k drawn ones.
      const int outW = w / k;
      for (int y = 0; y < bandH; ++y) {
        std::uint8_t* out = band.get() + (static_cast<std::size_t>(y) * Width + left) * 3;
        if (k == 1) {
          std::memcpy(out, tile.get() + static_cast<std::size_t>(h - 1 - y) * w * 3, static_cast<std::size_t>(w) * 3);
          continue;
        }
        sums.assign(static_cast<std::size_t>(outW) * 3, 0);
        for (int j = 0; j < k; ++j) {
          // Picture row y comes from k drawn rows, flipped: with h = 200 and k = 2, row 3 is the
          // sum of drawn rows 193 and 192.
          const std::uint8_t* in = tile.get() + static_cast<std::size_t>(h - 1 - (y * k + j)) * w * 3;
          for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) sums[static_cast<std::size_t>(x / k) * 3 + c] += in[x * 3 + c];
        }
        const auto count = static_cast<unsigned>(k * k);
        // Adding half the count rounds to nearest: samples 10, 10, 11 and 11 sum to 42, and (42 +
        // 2) / 4 gives 11.
        for (std::size_t i = 0; i < sums.size(); ++i) out[i] = static_cast<std::uint8_t>((sums[i] + count / 2) / count);
      }
      if (Progress) Progress(row * columns + column + 1, rows * columns);
    }
    // The sink has to be done with the rows when it returns, because the next band overwrites the
    // same buffer.
    if (!Sink(band.get(), top, bandH)) {
      Reason = kStopped;
      return false;
    }
  }
  return true;
}

// Gives an empty image on any failure, even when some bands had already been copied. Reason may be
// null; otherwise it receives the message, or an empty string on success.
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

// The version macro is joined to the text before it by the preprocessor's literal concatenation,
// so it must expand to a string literal.
std::vector<TPngText> SnapshotTexts(const TOstrelView& View) {
  return {{"Software", "Ostrel " OSTREL_FRAMEWORK_VERSION}, {kSnapshotViewChunk, View.ToText()}};
}

// The size and the context are checked before Begin, although DrawPicture checks them again, so
// that a request which cannot be drawn starts no file.
TPngWriteResult WritePicture(TOstrel& Form, const std::string& Path, int Width, int Height, int Supersample,
                             bool Replace, const TTileProgress& Progress, const TTileOptions& Options) {
  std::string why = PictureSizeError(Width, Height, Supersample);
  if (!why.empty()) return {TPngError::CannotWrite, why};
  if (!Form.HasRenderingContext()) return {TPngError::CannotWrite, "okno nie ma obrazu do zapisania"};
  TPngStripWriter writer;
  if (TPngWriteResult begun = writer.Begin(Path, Width, Height, 3, SnapshotTexts(Form.View()), Replace); !begun.Ok())
    return begun;
  // The first row's index is ignored: DrawPicture delivers the bands in order from the top without
  // gaps, so the writer can simply append them.
  const auto sink = [&writer](const std::uint8_t* rows, int, int count) { return writer.Rows(rows, count); };
  if (DrawPicture(Form, Width, Height, Supersample, sink, Progress, Options, why)) return writer.Finish();
  // Unfinished, the temporary file goes. A write that failed says why
  // itself; a drawing that failed, through the reason it gave.
  TPngWriteResult finished = writer.Finish();
  // This sink refuses a band only when the writer's Rows fails, so kStopped here means a failed
  // write, and the writer's own result is the more exact one.
  if (why == kStopped && !finished.Ok()) return finished;
  return {TPngError::CannotWrite, why};
}
