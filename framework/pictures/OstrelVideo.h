// Films: a recording's frames written to one video file through FFmpeg's
// libraries (libavformat, libavcodec, libswscale). Internal to the framework
// (not installed); built only with OSTREL_WITH_FFMPEG, and without it every
// video file name is refused with a reason.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "OstrelImage.h"

// What a film is encoded as, chosen by its file name's ending.
enum class TVideoFormat {
  Ffv1,  // .mkv: FFV1 in Matroska, lossless RGB
  H264,  // .mp4: H.264 in MP4, 4:2:0 (odd sizes padded to even)
  Vp9,   // .webm: VP9 in WebM, 4:2:0 (odd sizes padded to even)
};

// The format a path's ending names (".mkv", ".mp4", ".webm", in any case);
// false for any other name.
bool VideoFormatOf(std::string_view Path, TVideoFormat& Format);

// Whether this build writes video files at all.
bool VideoFilesBuiltIn();

// Writes frames of one size, in order, into a video file. The film goes to a
// temporary file beside Path (".ostrel-XXXXXX") that Finish moves into place,
// never over an existing file, so a failed or unfinished film leaves no file
// at Path and no temporary one. Two runs with the same frames write the same
// bytes: muxer and encoders run with their bit-exact flags, and the encoders'
// parallel work is cut into a fixed number of pieces whatever the cores.
class TVideoWriter {
 public:
  // Opens the file and the encoder; nullptr, with Reason set (in the
  // viewer's language), when the format is not built in, the encoder is
  // missing from the library, or the file cannot be made.
  static std::unique_ptr<TVideoWriter> Open(const std::string& Path, TVideoFormat Format, int Width, int Height,
                                            int FramesPerSecond, std::string& Reason);
  virtual ~TVideoWriter() = default;
  TVideoWriter(const TVideoWriter&) = delete;
  TVideoWriter& operator=(const TVideoWriter&) = delete;

  // Encodes the next frame (3 or 4 channels, rows from the top, the size
  // given to Open). False, with Reason set, once writing has failed.
  virtual bool Add(const TOstrelImage& Frame) = 0;
  // Flushes the encoder, writes the file's index and moves it into place.
  // False, with Reason set and no file left, when that or an earlier Add
  // failed.
  virtual bool Finish() = 0;
  // The frames encoded so far.
  virtual int Frames() const = 0;
  virtual const std::string& Reason() const = 0;

 protected:
  TVideoWriter() = default;
};
