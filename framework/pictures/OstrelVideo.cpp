// Films through FFmpeg's libraries. The container writes through an I/O
// context of our own over a file descriptor, so a full disk is seen at the
// write that failed and the film is made under a temporary name.
#include "pictures/OstrelVideo.h"

#include <cctype>

#include "form/OstrelWords.h"
#include "pictures/PngFile.h"

// Picks a film's format from the ending of its path and encodes frames of one fixed size into that
// format, or, when built without FFmpeg, refuses with a reason. A writer goes through Open, then
// Add once per frame, then Finish. Add converts the pixels and sends them to the encoder, Drain
// moves finished packets to the container, and the container writes through WritePacket and Seek
// to a temporary file. Only Finish gives that file its real name. The first failure is kept in
// shared state and blocks later steps, and Close releases everything and deletes a temporary name
// that is still held.
bool VideoFormatOf(std::string_view Path, TVideoFormat& Format) {
  const auto ends = [Path](std::string_view end) {
    // A path that is nothing but the ending, such as ".mp4", is refused, because a name must come
    // before it. The check also keeps the index below from going under zero.
    if (Path.size() <= end.size()) return false;
    // Only the path's letters are lowered, so the endings passed in must be lower case: "Film.MKV"
    // matches ".mkv".
    for (std::size_t i = 0; i < end.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(Path[Path.size() - end.size() + i])) != end[i]) return false;
    return true;
  };
  if (ends(".mkv"))
    Format = TVideoFormat::Ffv1;
  else if (ends(".mp4"))
    Format = TVideoFormat::H264;
  else if (ends(".webm"))
    Format = TVideoFormat::Vp9;
  else
    return false;
  return true;
}

#ifndef OSTREL_WITH_FFMPEG

bool VideoFilesBuiltIn() { return false; }

std::unique_ptr<TVideoWriter> TVideoWriter::Open(const std::string&, TVideoFormat, int, int, int, std::string& Reason) {
  Reason = Lang("Ten program nie zapisuje filmów (zbudowany bez bibliotek FFmpeg)",
                "This program writes no films (it was built without FFmpeg's libraries)");
  return nullptr;
}

#else

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kIoBuffer = 1 << 16;
// The encoders' parallel work is split into this many slices (FFV1) or
// tiles' columns and threads (VP9) whatever the machine, so that the bytes
// never depend on the number of cores.
constexpr int kSlices = 16;

std::string NoEncoder() {
  return Lang("Brak kodera w bibliotekach FFmpeg: ", "No such encoder in FFmpeg's libraries: ");
}

std::string WrongSize() { return Lang("Klatka ma inny rozmiar niż film", "A frame is not the film's size"); }

std::string SystemText(int error) { return std::strerror(error); }

// Turns a negative FFmpeg error code into text. System errors go through SystemText instead, which
// takes plain errno values.
std::string LibraryText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

// Owns the descriptor, the temporary name and all the FFmpeg objects. FFmpeg keeps a pointer to
// this object for its I/O callbacks, so it must stay at one address from Open to Close.
class TFfmpegWriter final : public TVideoWriter {
 public:
  TFfmpegWriter(std::string Path, TVideoFormat Format, int Width, int Height)
      : FPath(std::move(Path)), FFormat(Format), FWidth(Width), FHeight(Height) {}
  ~TFfmpegWriter() override;

  bool Open(int FramesPerSecond);
  bool Add(const TOstrelImage& Frame) override;
  bool Finish() override;
  int Frames() const override { return FFrames; }
  const std::string& Reason() const override { return FReason; }

 private:
  static int WritePacket(void* opaque, std::uint8_t* buffer, int size);
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);
  bool Fail(std::string Why);
  bool Drain(bool flushing);
  void Close();

  const std::string FPath;
  const TVideoFormat FFormat;
  const int FWidth, FHeight;
  // FTemporary is non-empty only while there is a temporary name that Close has to delete.
  std::string FTemporary, FReason;
  int FFd = -1;
  int FErrno = 0;  // why the system's write failed
  // The place of the next write. Writes pass it to pwrite, so the descriptor's own position plays
  // no part and Seek only has to change this number.
  std::int64_t FOffset = 0;
  int FFrames = 0;
  // FFailed is never reset. FHeaderWritten means a trailer is still owed to the container.
  bool FFailed = false, FHeaderWritten = false;
  AVFormatContext* FContainer = nullptr;
  AVIOContext* FIo = nullptr;
  AVCodecContext* FEncoder = nullptr;
  AVStream* FStream = nullptr;
  AVFrame* FFrame = nullptr;
  AVPacket* FPacket = nullptr;
  SwsContext* FScale = nullptr;
  std::vector<std::uint8_t> FPadded;  // an odd-sized frame padded to even sides
};

// Called by FFmpeg when its buffer is to be emptied. One pwrite may take only part: of 65536 bytes
// it may write 40000, and the loop then offers the other 25536 at the advanced offset. An
// interrupted call is repeated, and a write of zero bytes counts as EIO so that the loop cannot
// spin for ever.
int TFfmpegWriter::WritePacket(void* opaque, std::uint8_t* buffer, int size) {
  auto& w = *static_cast<TFfmpegWriter*>(opaque);
  int done = 0;
  while (done < size) {
    const ssize_t n = pwrite(w.FFd, buffer + done, static_cast<std::size_t>(size - done), w.FOffset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Kept beside the returned code so that Fail can name the system's cause, such as a full
      // disk, whatever error the library passes on.
      w.FErrno = n < 0 ? errno : EIO;
      return AVERROR(w.FErrno);
    }
    done += static_cast<int>(n);
    w.FOffset += n;
  }
  return size;
}

std::int64_t TFfmpegWriter::Seek(void* opaque, std::int64_t offset, int whence) {
  auto& w = *static_cast<TFfmpegWriter*>(opaque);
  struct stat st {};
  // AVSEEK_FORCE is only a hint that may be added to the other values, so it is masked off before
  // comparing.
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: w.FOffset = offset; return w.FOffset;
    case SEEK_CUR: w.FOffset += offset; return w.FOffset;
    case SEEK_END:
    case AVSEEK_SIZE:
      if (fstat(w.FFd, &st) != 0) return AVERROR(errno);
      // A question about the size: it must answer without moving the write position.
      if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) return st.st_size;
      w.FOffset = st.st_size + offset;
      return w.FOffset;
    default: return AVERROR(EINVAL);
  }
}

// Records the first failure only, as later ones are usually its consequences. A stored errno takes
// precedence over Why, which is why callers with a system error set FErrno and pass an empty text.
// It returns false so that callers can return its result directly.
bool TFfmpegWriter::Fail(std::string Why) {
  if (!FFailed)
    FReason = FErrno != 0 ? std::string(Lang("Nie udało się zapisać filmu: ", "Could not write the film: ")) +
                                SystemText(FErrno)
                          : std::move(Why);
  FFailed = true;
  return false;
}

// Builds the chain in the order FFmpeg needs: file, container, I/O context, encoder, stream,
// frame, header. A failure part way simply returns, since Close copes with whatever has been made
// so far.
bool TFfmpegWriter::Open(int FramesPerSecond) {
  const char* container = FFormat == TVideoFormat::Ffv1 ? "matroska" : FFormat == TVideoFormat::H264 ? "mp4" : "webm";
  const char* codec_name = FFormat == TVideoFormat::Ffv1   ? "ffv1"
                           : FFormat == TVideoFormat::H264 ? "libx264"
                                                           : "libvpx-vp9";
  const AVCodec* codec = avcodec_find_encoder_by_name(codec_name);
  if (!codec) return Fail(NoEncoder() + codec_name);

  FFd = CreateTemporary(FolderOf(FPath), FTemporary);
  if (FFd < 0) {
    FTemporary.clear();
    FErrno = errno;
    return Fail({});
  }
  if (avformat_alloc_output_context2(&FContainer, nullptr, container, nullptr) < 0 || !FContainer)
    return Fail(NoEncoder() + container);
  // Keeps library version strings and random identifiers out of the file, so that equal frames can
  // give equal bytes.
  FContainer->flags |= AVFMT_FLAG_BITEXACT;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
  FIo = avio_alloc_context(buffer, kIoBuffer, 1, this, nullptr, WritePacket, Seek);
  if (!FIo) {
    // The buffer passes to the I/O context only when that was made; until then it has to be freed
    // here.
    av_free(buffer);
    return Fail(SystemText(ENOMEM));
  }
  FContainer->pb = FIo;
  // Tells the library that the I/O context belongs to the caller, so Close has to free it.
  FContainer->flags |= AVFMT_FLAG_CUSTOM_IO;

  FEncoder = avcodec_alloc_context3(codec);
  FStream = avformat_new_stream(FContainer, nullptr);
  FFrame = av_frame_alloc();
  FPacket = av_packet_alloc();
  if (!FEncoder || !FStream || !FFrame || !FPacket) return Fail(SystemText(ENOMEM));

  // 4:2:0 needs even sides: an odd picture is padded by repeating its last
  // column and row.
  const bool chroma_halved = FFormat != TVideoFormat::Ffv1;
  // Rounds up to an even number: 641 becomes 642 / 2 * 2 = 642, while 640 gives 641 / 2 * 2 = 640
  // in whole numbers.
  FEncoder->width = chroma_halved ? (FWidth + 1) / 2 * 2 : FWidth;
  FEncoder->height = chroma_halved ? (FHeight + 1) / 2 * 2 : FHeight;
  FEncoder->time_base = AVRational{1, FramesPerSecond};
  FEncoder->framerate = AVRational{FramesPerSecond, 1};
  FEncoder->pix_fmt = chroma_halved ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_BGR0;
  FEncoder->flags |= AV_CODEC_FLAG_BITEXACT;
  // Some containers keep the codec's headers once, in their own header, instead of in the stream.
  // The flag must be set before the encoder is opened, for it to produce them then.
  if (FContainer->oformat->flags & AVFMT_GLOBALHEADER) FEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  AVDictionary* options = nullptr;
  switch (FFormat) {
    case TVideoFormat::Ffv1:
      // Version 3 cuts each frame into slices encoded side by side.
      av_dict_set(&options, "level", "3", 0);
      av_dict_set_int(&options, "slices", kSlices, 0);
      av_dict_set(&options, "slicecrc", "1", 0);
      av_dict_set(&options, "coder", "rice", 0);
      av_dict_set(&options, "context", "0", 0);
      // Every frame is a key frame, so each can be decoded without its neighbours.
      FEncoder->gop_size = 1;
      // The slice count is fixed, so the number of threads changes the speed but not the bytes.
      // More threads than slices would have nothing to do.
      FEncoder->thread_count = std::min(cores, kSlices);
      FEncoder->thread_type = FF_THREAD_SLICE;
      break;
    case TVideoFormat::H264:
      av_dict_set(&options, "preset", "fast", 0);
      av_dict_set(&options, "crf", "18", 0);
      // x264's frame threads bound its motion search: a fixed count keeps
      // the bytes the same on every machine.
      FEncoder->thread_count = kSlices / 2;
      break;
    case TVideoFormat::Vp9:
      av_dict_set(&options, "deadline", "realtime", 0);
      av_dict_set(&options, "cpu-used", "8", 0);
      av_dict_set(&options, "crf", "30", 0);
      // With a zero bit rate, crf alone sets the quality; otherwise the rate would act as a limit.
      av_dict_set(&options, "b", "0", 0);
      av_dict_set(&options, "row-mt", "0", 0);
      FEncoder->thread_count = 1;
      break;
  }
  const int opened = avcodec_open2(FEncoder, codec, &options);
  av_dict_free(&options);
  if (opened < 0) return Fail(NoEncoder() + codec_name + ": " + LibraryText(opened));
  // Must follow avcodec_open2, which fills in the headers that are copied to the stream here.
  if (avcodec_parameters_from_context(FStream->codecpar, FEncoder) < 0) return Fail(SystemText(ENOMEM));
  // Only a request: writing the header may replace it with a time base of the container's own,
  // which is why Drain rescales.
  FStream->time_base = FEncoder->time_base;
  FStream->avg_frame_rate = FEncoder->framerate;

  FFrame->format = FEncoder->pix_fmt;
  FFrame->width = FEncoder->width;
  FFrame->height = FEncoder->height;
  if (av_frame_get_buffer(FFrame, 0) < 0) return Fail(SystemText(ENOMEM));

  AVDictionary* muxing = nullptr;
  const int header = avformat_write_header(FContainer, &muxing);
  av_dict_free(&muxing);
  if (header < 0) return Fail(LibraryText(header));
  FHeaderWritten = true;
  return true;
}

// Takes packets until the encoder has no more for now. Encoders may hold frames back, so one Add
// can yield no packet or several. The end of the stream is a normal result only when flushing.
bool TFfmpegWriter::Drain(bool flushing) {
  for (;;) {
    const int got = avcodec_receive_packet(FEncoder, FPacket);
    if (got == AVERROR(EAGAIN) || (flushing && got == AVERROR_EOF)) return true;
    if (got < 0) return Fail(LibraryText(got));
    // Frame 10 at 25 frames a second has time 10 in units of 1/25; in a stream counting in 1/1000
    // it becomes 400.
    av_packet_rescale_ts(FPacket, FEncoder->time_base, FStream->time_base);
    FPacket->stream_index = FStream->index;
    const int written = av_interleaved_write_frame(FContainer, FPacket);
    av_packet_unref(FPacket);
    if (written < 0) return Fail(LibraryText(written));
  }
}

// Takes RGB or RGBA of exactly the film's size; alpha is not carried into the film. A wrong frame
// fails the whole film, not just that call.
bool TFfmpegWriter::Add(const TOstrelImage& Frame) {
  if (FFailed) return false;
  if (Frame.Width != FWidth || Frame.Height != FHeight || (Frame.Channels != 3 && Frame.Channels != 4))
    return Fail(WrongSize());
  // The encoder may still hold a reference to the previous frame's buffer. This gives a fresh one
  // in that case, so that pixels yet to be encoded are not overwritten.
  if (av_frame_make_writable(FFrame) < 0) return Fail(SystemText(ENOMEM));
  const int channels = Frame.Channels;
  if (FFormat == TVideoFormat::Ffv1) {
    // Blue, green, red and a spare byte: the pixels as they are, nothing
    // rounded.
    for (int y = 0; y < FHeight; ++y) {
      const std::uint8_t* in = Frame.Pixel(0, y);
      std::uint8_t* out = FFrame->data[0] + static_cast<std::ptrdiff_t>(y) * FFrame->linesize[0];
      for (int x = 0; x < FWidth; ++x, in += channels, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 0;
      }
    }
  } else {
    const AVPixelFormat source = channels == 4 ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
    // Source and target sizes are the same, so this converts colours without resizing. The context
    // is reused until the channel count changes.
    FScale = sws_getCachedContext(FScale, FEncoder->width, FEncoder->height, source, FEncoder->width, FEncoder->height,
                                  AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr,
                                  nullptr);
    if (!FScale) return Fail(SystemText(ENOMEM));
    if (FEncoder->width == FWidth && FEncoder->height == FHeight) {
      const std::uint8_t* planes[1] = {Frame.Pixels.data()};
      const int strides[1] = {FWidth * channels};
      sws_scale(FScale, planes, strides, 0, FHeight, FFrame->data, FFrame->linesize);
    } else {
      // Padded to even sides with the last column and row repeated.
      const int stride = FEncoder->width * channels;
      FPadded.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(FEncoder->height));
      for (int y = 0; y < FEncoder->height; ++y) {
        const std::uint8_t* in = Frame.Pixel(0, std::min(y, FHeight - 1));
        std::uint8_t* out = FPadded.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        const std::size_t row = static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(channels);
        std::memcpy(out, in, row);
        // For a 5 x 3 RGB frame the padded size is 6 x 4: row is 15 bytes, stride is 18, and bytes
        // 12 to 14 are repeated at 15 to 17. Row 3 is then a copy of row 2, through the min above.
        if (FEncoder->width > FWidth) std::memcpy(out + row, in + row - channels, static_cast<std::size_t>(channels));
      }
      const std::uint8_t* planes[1] = {FPadded.data()};
      const int strides[1] = {stride};
      sws_scale(FScale, planes, strides, 0, FEncoder->height, FFrame->data, FFrame->linesize);
    }
  }
  // Times count frames, in the encoder's time base of one frame each.
  FFrame->pts = FFrames;
  const int sent = avcodec_send_frame(FEncoder, FFrame);
  if (sent < 0) return Fail(LibraryText(sent));
  ++FFrames;
  return Drain(false);
}

// Each step runs only if none before it failed. The order matters: the encoder's held frames come
// out first, then the trailer, then the buffered bytes, then the sync to disk, and only a complete
// film is renamed. Close runs in either case.
bool TFfmpegWriter::Finish() {
  if (!FFailed) {
    // A null frame tells the encoder that no more will come, so it releases what it held back.
    const int sent = avcodec_send_frame(FEncoder, nullptr);
    if (sent < 0) Fail(LibraryText(sent));
  }
  if (!FFailed) Drain(true);
  if (!FFailed) {
    const int trailer = av_write_trailer(FContainer);
    // Cleared even when the trailer failed, so that Close does not write a second one.
    FHeaderWritten = false;
    if (trailer < 0) Fail(LibraryText(trailer));
  }
  if (!FFailed) {
    avio_flush(FIo);
    // avio_flush returns nothing, so a failed last write shows only in the errno that WritePacket
    // stored.
    if (FErrno != 0) Fail({});
  }
  if (!FFailed && fsync(FFd) != 0) {
    FErrno = errno;
    Fail({});
  }
  if (!FFailed) {
    // Fails if the path already exists, so a film that appeared there meanwhile is kept and this
    // one is deleted.
    if (renameat2(AT_FDCWD, FTemporary.c_str(), AT_FDCWD, FPath.c_str(), RENAME_NOREPLACE) == 0) {
      // The temporary name is gone, and Close must not delete by it. After the hard link below it
      // is kept on purpose, so that Close removes the second name and leaves the film under its
      // path.
      FTemporary.clear();
    } else if ((errno == EINVAL || errno == ENOSYS) && link(FTemporary.c_str(), FPath.c_str()) == 0) {
      // A file system without the exclusive rename: a hard link never
      // replaces a file either.
    } else {
      FErrno = errno;
      Fail({});
    }
  }
  Close();
  return !FFailed;
}

// Serves Finish, the destructor and a half-done Open, and can run twice because each member is
// reset. Without a successful Finish the temporary file is deleted.
void TFfmpegWriter::Close() {
  // Ends a container whose header was written but which never reached its trailer. It still writes
  // through FIo and FFd, so it has to come before they are released.
  if (FContainer && FHeaderWritten) av_write_trailer(FContainer);
  FHeaderWritten = false;
  sws_freeContext(FScale);
  FScale = nullptr;
  av_packet_free(&FPacket);
  av_frame_free(&FFrame);
  avcodec_free_context(&FEncoder);
  if (FContainer) avformat_free_context(FContainer);
  FContainer = nullptr;
  // FFmpeg may have replaced the buffer given in Open, so it is freed through the context, and
  // before it, as avio_context_free leaves the buffer alone.
  if (FIo) av_freep(&FIo->buffer);
  avio_context_free(&FIo);
  if (FFd >= 0) close(FFd);
  FFd = -1;
  if (!FTemporary.empty()) unlink(FTemporary.c_str());
  FTemporary.clear();
}

TFfmpegWriter::~TFfmpegWriter() { Close(); }

}  // namespace

bool VideoFilesBuiltIn() { return true; }

std::unique_ptr<TVideoWriter> TVideoWriter::Open(const std::string& Path, TVideoFormat Format, int Width, int Height,
                                                 int FramesPerSecond, std::string& Reason) {
  // This setting is for the whole process, not just this writer.
  av_log_set_level(AV_LOG_ERROR);
  auto writer = std::make_unique<TFfmpegWriter>(Path, Format, Width, Height);
  if (Width <= 0 || Height <= 0 || FramesPerSecond <= 0 || !writer->Open(FramesPerSecond)) {
    // Sizes or a rate of zero or less stop before the writer's own Open, so it has no reason yet
    // and the general one is given.
    Reason = writer->Reason().empty() ? WrongSize() : writer->Reason();
    return nullptr;
  }
  return writer;
}

#endif  // OSTREL_WITH_FFMPEG
