// Films: frames written to a video file, read back with FFmpeg's own
// command-line tools (ffmpeg, ffprobe) as a user's player would read them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ViewSupport.h"
#include "pictures/OstrelVideo.h"
#include "pictures/PngFile.h"

namespace {

// A frame that differs from the last in every row: colour ramps that move
// with the frame's number, and a sharp square.
TOstrelImage Frame(int Width, int Height, int Number, int Channels = 3) {
  TOstrelImage image;
  image.Width = Width;
  image.Height = Height;
  image.Channels = Channels;
  // The cast comes first so that the whole product is worked out in size_t, not int. A 97 by 61
  // frame of 3 channels takes 17751 bytes.
  image.Pixels.resize(static_cast<std::size_t>(Width) * Height * Channels);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      std::uint8_t* p = image.Pixel(x, y);
      // Both row bounds are strict: with Height 61 the square covers rows 21 to 29, and in frame 0
      // of Width 97 it covers columns 0 to 23.
      const bool square = (x - Number * 3) % Width < Width / 4 && y > Height / 3 && y < Height / 2;
      // Integer division keeps the ramp below 255: at x = 96 of Width 97 it gives 252, so the
      // square's 255 stands out from every ramp value.
      p[0] = static_cast<std::uint8_t>(square ? 255 : x * 255 / Width);
      // Each pixel's second byte moves on by 7 from one frame to the next, wrapping at 256, so a
      // frame lost, repeated or out of order cannot match its neighbour's pixels.
      p[1] = static_cast<std::uint8_t>((y + Number * 7) & 0xFF);
      p[2] = static_cast<std::uint8_t>((x * y + Number) & 0xFF);
      // Opaque alpha: the three colour bytes are the same for 3 and 4 channels, so both kinds of
      // frame can be held to the same decoded film.
      if (Channels == 4) p[3] = 255;
    }
  return image;
}

std::string Output(const std::string& command) {
  std::string out;
  // If the pipe cannot be opened the result is an empty string, which then fails the caller's
  // comparison.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    // Appended by length, not as a C string, because raw video holds zero bytes. The loop ends at
    // the first read that gives nothing.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Opens a film, adds frames numbered from 0 and finishes it. When a step fails, reason tells why:
// Open fills it directly, while Add and Finish leave it with the writer. A wrong frame count at
// the end returns false without setting reason.
bool WriteFilm(const std::string& path, TVideoFormat format, int width, int height, int frames, std::string& reason,
               int channels = 3) {
  // The 100 is the rate that Probe reads back as 100/1.
  auto writer = TVideoWriter::Open(path, format, width, height, 100, reason);
  if (!writer) return false;
  for (int i = 0; i < frames; ++i)
    if (!writer->Add(Frame(width, height, i, channels))) {
      // Taken before the return, since the writer and its text are destroyed there.
      reason = writer->Reason();
      return false;
    }
  if (!writer->Finish()) {
    reason = writer->Reason();
    return false;
  }
  return writer->Frames() == frames;
}

// ffprobe's "width,height,frame rate,frames" of the film's video stream.
std::string Probe(const std::string& path) {
  // With -count_frames ffprobe decodes the stream and counts what it finds, so the last field is
  // the number of readable frames. The fields come in ffprobe's own order, not the order asked
  // for: pix_fmt stands before the rate. Errors join the output, so a failed comparison shows
  // them. The path stands in single quotes and must not hold one itself.
  return Output(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=codec_name,width,height,r_frame_rate,nb_read_frames,pix_fmt -of csv=p=0 '" +
      path + "' 2>&1");
}

TEST(Video, NamesChooseTheFormat) {
  // The ending counts in either case, but only at the very end of the name and only with something
  // before it: ".mkv" alone, "a.mkv/" and "film.mp4x" are no films.
  const struct {
    const char* Path;
    bool Video;
    TVideoFormat Format;
  } cases[] = {{"a.mkv", true, TVideoFormat::Ffv1},
               {"dir/Film.MP4", true, TVideoFormat::H264},
               {"x.webm", true, TVideoFormat::Vp9},
               {"frames", false, {}},
               {".mkv", false, {}},
               {"a.mkv/", false, {}},
               {"film.mkv.png", false, {}},
               {"film.mp4x", false, {}}};
  for (const auto& c : cases) {
    TVideoFormat format = TVideoFormat::Ffv1;
    EXPECT_EQ(VideoFormatOf(c.Path, format), c.Video) << c.Path;
    // The empty Format of the refused names is only a filler and is not compared.
    if (c.Video) {
      EXPECT_EQ(format, c.Format) << c.Path;
    }
  }
}

TEST(Video, ALosslessFilmDecodesToTheFramesPixelForPixel) {
  if (!VideoFilesBuiltIn()) GTEST_SKIP() << "built without FFmpeg";
  TTempFolder folder;
  for (int channels : {3, 4}) {
    const std::string path = folder.Path + "/film" + std::to_string(channels) + ".mkv";
    std::string reason;
    // Both sides are odd, so padding to even sizes would show in the probe.
    ASSERT_TRUE(WriteFilm(path, TVideoFormat::Ffv1, 97, 61, 12, reason, channels)) << reason;
    EXPECT_EQ(Probe(path), "ffv1,97,61,bgr0,100/1,12\n");
    const std::string decoded = Output("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    // 213012 bytes: rawvideo has no headers, so the frames lie back to back. A wrong size has to
    // stop the test here, because substr below throws when its start lies past the end.
    ASSERT_EQ(decoded.size(), std::size_t(97) * 61 * 3 * 12);
    for (int i = 0; i < 12; ++i) {
      const TOstrelImage expected = Frame(97, 61, i, channels);
      std::string rgb;
      // Steps a whole pixel but takes three bytes, which drops the alpha of 4-channel frames to
      // match rgb24.
      for (std::size_t p = 0; p < expected.Pixels.size(); p += channels)
        rgb.append(reinterpret_cast<const char*>(&expected.Pixels[p]), 3);
      EXPECT_EQ(decoded.substr(static_cast<std::size_t>(i) * rgb.size(), rgb.size()), rgb) << "frame " << i + 1;
    }
  }
  EXPECT_EQ(FilesIn(folder.Path), (std::vector<std::string>{"film3.mkv", "film4.mkv"}));
}

TEST(Video, LossyFilmsAreWhatPlayersRead) {
  if (!VideoFilesBuiltIn()) GTEST_SKIP() << "built without FFmpeg";
  TTempFolder folder;
  // yuv420p stores colour at half size both ways and needs even sides, so 161 by 91 is expected as
  // 162 by 92. Pixels are not compared, since these formats do not keep them exactly.
  const struct {
    const char* Name;
    TVideoFormat Format;
    int Width, Height;
    const char* Probe;
  } cases[] = {{"even.mp4", TVideoFormat::H264, 160, 90, "h264,160,90,yuv420p,100/1,30\n"},
               {"odd.mp4", TVideoFormat::H264, 161, 91, "h264,162,92,yuv420p,100/1,30\n"},
               {"odd.webm", TVideoFormat::Vp9, 161, 91, "vp9,162,92,yuv420p,100/1,30\n"}};
  for (const auto& c : cases) {
    const std::string path = folder.Path + "/" + c.Name;
    std::string reason;
    ASSERT_TRUE(WriteFilm(path, c.Format, c.Width, c.Height, 30, reason)) << c.Name << ": " << reason;
    EXPECT_EQ(Probe(path), c.Probe) << c.Name;
  }
}

TEST(Video, TwoRunsWriteTheSameBytes) {
  if (!VideoFilesBuiltIn()) GTEST_SKIP() << "built without FFmpeg";
  TTempFolder folder;
  for (const char* ending : {".mkv", ".mp4", ".webm"}) {
    TVideoFormat format{};
    ASSERT_TRUE(VideoFormatOf(std::string("f") + ending, format));
    std::string reason;
    const std::string a = folder.Path + "/a" + ending, b = folder.Path + "/b" + ending;
    // Both films must be known to be written before they are compared: two unreadable files would
    // both read as empty strings and count as equal.
    ASSERT_TRUE(WriteFilm(a, format, 120, 80, 20, reason)) << reason;
    ASSERT_TRUE(WriteFilm(b, format, 120, 80, 20, reason)) << reason;
    EXPECT_EQ(Bytes(a), Bytes(b)) << ending;
  }
}

// A film written for long in a folder where snapshots are written too: its
// temporary file is a living writer's, which a snapshot's sweep of stale
// ones leaves alone, however long it has not changed.
TEST(Video, AFilmsTemporaryFileOutlivesTheSweepOfStaleOnes) {
  if (!VideoFilesBuiltIn()) GTEST_SKIP() << "built without FFmpeg";
  TTempFolder folder;
  std::string reason;
  auto writer = TVideoWriter::Open(folder.Path + "/long.mkv", TVideoFormat::Ffv1, 64, 48, 100, reason);
  ASSERT_TRUE(writer) << reason;
  ASSERT_TRUE(writer->Add(Frame(64, 48, 0)));
  // The unfinished film is the folder's one file. Its name is taken from the listing, so the test
  // does not depend on how it is formed.
  const std::vector<std::string> during = FilesIn(folder.Path);
  ASSERT_EQ(during.size(), 1u);
  const std::string temporary = folder.Path + "/" + during[0];
  // Access and modification time, both set an hour back.
  const timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, temporary.c_str(), old, 0), 0);
  RemoveStaleTemporaries(folder.Path);
  EXPECT_EQ(FilesIn(folder.Path), during);
  // The writer must still work after the sweep, and Finish must leave the film under its final
  // name alone.
  ASSERT_TRUE(writer->Add(Frame(64, 48, 1)));
  EXPECT_TRUE(writer->Finish()) << writer->Reason();
  EXPECT_EQ(FilesIn(folder.Path), std::vector<std::string>{"long.mkv"});
}

TEST(Video, AFilmIsNeverWrittenOverAFileAndAFailureLeavesNoFile) {
  if (!VideoFilesBuiltIn()) GTEST_SKIP() << "built without FFmpeg";
  TTempFolder folder;
  const std::string taken = folder.Path + "/taken.mkv";
  WriteText(taken, "mine");
  std::string reason;
  EXPECT_FALSE(WriteFilm(taken, TVideoFormat::Ffv1, 64, 64, 3, reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(Bytes(taken), "mine");
  EXPECT_EQ(FilesIn(folder.Path), std::vector<std::string>{"taken.mkv"});

  // A frame of another size is refused and the film is not kept.
  {
    // The block destroys the writer before the folder is listed below.
    auto writer = TVideoWriter::Open(folder.Path + "/sizes.mkv", TVideoFormat::Ffv1, 64, 64, 100, reason);
    ASSERT_TRUE(writer) << reason;
    EXPECT_TRUE(writer->Add(Frame(64, 64, 0)));
    EXPECT_FALSE(writer->Add(Frame(64, 63, 1)));
    // One refused frame spoils the film for good, even though the first frame was accepted.
    EXPECT_FALSE(writer->Finish());
    EXPECT_FALSE(writer->Reason().empty());
  }
  // A film dropped unfinished leaves nothing.
  {
    auto writer = TVideoWriter::Open(folder.Path + "/dropped.mp4", TVideoFormat::H264, 64, 64, 100, reason);
    ASSERT_TRUE(writer) << reason;
    EXPECT_TRUE(writer->Add(Frame(64, 64, 0)));
  }
  EXPECT_FALSE(TVideoWriter::Open(folder.Path + "/missing/film.mkv", TVideoFormat::Ffv1, 64, 64, 100, reason));
  EXPECT_FALSE(reason.empty());
  // One listing answers for the three failures above: neither a film nor a temporary file may
  // remain of them.
  EXPECT_EQ(FilesIn(folder.Path), std::vector<std::string>{"taken.mkv"});

  // The disk fills while the film is written.
  const std::string small = folder.Path + "/small";
  ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
  // The mount is tried only as root, since || stops at the first true condition.
  if (geteuid() != 0 || mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "the full disk needs root, to mount a small tmpfs; the other cases ran";
  // 200 frames of 320 by 240 are about 46 MB of raw pixels against 256 KB of disk, so writing must
  // fail partway.
  EXPECT_FALSE(WriteFilm(small + "/film.mkv", TVideoFormat::Ffv1, 320, 240, 200, reason));
  EXPECT_NE(reason.find("No space left on device"), std::string::npos) << reason;
  EXPECT_TRUE(FilesIn(small).empty());
  // The checks above are EXPECTs, which carry on after a failure, so the unmount is still reached.
  umount(small.c_str());
}

}  // namespace
