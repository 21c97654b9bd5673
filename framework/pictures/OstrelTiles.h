// Pictures of any size from a viewer: the view drawn tile by tile through
// parts of the viewer's frustum, into an off-screen framebuffer where the
// driver has one (else the window's back buffer, never presented), handed
// on band by band from the top. Internal to the framework (not installed);
// the suites test it directly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Ostrel.h"
#include "pictures/PngFile.h"

// The largest side of a picture, in pixels, and the largest supersampling.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr int kMaxSupersample = 4;

// How the tiles are drawn.
struct TTileOptions {
  // The inside of a tile each way, in drawn pixels (supersampled); a smaller
  // one where the target is smaller.
  int TileSize = 1024;
  // Drawn pixels around a tile's inside that are drawn and thrown away, so
  // that lines and points across a tile's border are cut where nothing is
  // read: wider than half the widest line or point. Negative: from the
  // widest line and point the driver draws (at least 32).
  int Margin = -1;
  // Draw into an off-screen framebuffer when the driver has one; false
  // draws into the window's back buffer.
  bool UseFramebuffer = true;
  // The largest viewport used each way; 0 or more than the driver's: the
  // driver's. A picture drawn larger is drawn in sections.
  int MaxViewport = 0;
};

// The picture's next rows from the top: Count rows of Width x 3 bytes (RGB),
// the first of them row FirstRow. False stops the drawing.
using TBandSink = std::function<bool(const std::uint8_t* Rows, int FirstRow, int Count)>;
// Tiles done of all, after each.
using TTileProgress = std::function<void(int Done, int Total)>;

// Why a picture of that size and supersampling cannot be made, or empty.
std::string PictureSizeError(int Width, int Height, int Supersample);

// Draws Form's view as a client area of Width x Height would show it,
// Supersample times larger each way and averaged over Supersample x
// Supersample blocks, and gives it to Sink band by band. The window's frame
// is neither presented nor changed; the GL state is as it was. False with
// Reason (Polish) when it could not be drawn or Sink stopped it.
bool DrawPicture(TOstrel& Form, int Width, int Height, int Supersample, const TBandSink& Sink,
                 const TTileProgress& Progress, const TTileOptions& Options, std::string& Reason);

// The picture in memory.
TOstrelImage CapturePicture(TOstrel& Form, int Width, int Height, int Supersample, const TTileOptions& Options = {},
                            std::string* Reason = nullptr);

// The picture written to Path band by band as a snapshot is (its Software
// and view text chunks), through a temporary file: a failure leaves none.
TPngWriteResult WritePicture(TOstrel& Form, const std::string& Path, int Width, int Height, int Supersample,
                             bool Replace, const TTileProgress& Progress = {}, const TTileOptions& Options = {});

// The text chunks of a snapshot of View.
std::vector<TPngText> SnapshotTexts(const TOstrelView& View);
