// PNG files: what is written reads back pixel for pixel with its texts; a
// write that fails leaves nothing behind; a file that is not a whole PNG is
// refused with its reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "pictures/PngFile.h"

namespace fs = std::filesystem;

namespace {

// Pixels that do not compress: a file of about the image's own size.
TOstrelImage Noise(int width, int height) {
  TOstrelImage image{width, height, 3, {}};
  // The fixed start value makes each run produce the same bytes, so the tests that use them are
  // repeatable.
  std::uint32_t state = 12345;
  for (int i = 0; i < width * height * 3; ++i) {
    // The unsigned state wraps modulo 2^32 by definition. The low bits of such a generator repeat
    // after short periods, so the next line keeps only the top eight.
    state = state * 1664525u + 1013904223u;
    image.Pixels.push_back(static_cast<std::uint8_t>(state >> 24));
  }
  return image;
}

// Each value depends on x, y and channel, so swapped axes or channels show up in a comparison.
// Sums wrap at 256: x=36, y=10, c=3 gives 252+130+150=532, stored as 20.
TOstrelImage Gradient(int width, int height, int channels) {
  TOstrelImage image{width, height, channels, {}};
  image.Pixels.resize(std::size_t(width) * std::size_t(height) * std::size_t(channels));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) image.Pixel(x, y)[c] = static_cast<std::uint8_t>(x * 7 + y * 13 + c * 50);
  return image;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any existing content. The stream is flushed and closed when the function returns, so
// the file can be read back straight away.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class PngFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run in parallel out of each other's folders.
    FFolder = fs::temp_directory_path() / ("ostrel-png-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a crashed run with the same process id may have left, since the tests count the
    // files here. A missing folder is no error for remove_all.
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
  }
  void TearDown() override { fs::remove_all(FFolder); }
  // The files in the folder, hidden temporary ones included.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    // The order of directory entries is unspecified, so callers compare the whole list only where
    // they expect a single name.
    for (const auto& entry : fs::directory_iterator(FFolder)) names.push_back(entry.path().filename());
    return names;
  }
  fs::path FFolder;
};

TEST_F(PngFile, RoundTripsPixelsAndTextsForRgbAndRgba) {
  for (int channels : {3, 4}) {
    const TOstrelImage image = Gradient(37, 11, channels);
    const fs::path path = FFolder / ("picture" + std::to_string(channels) + ".png");
    const std::vector<TPngText> texts = {{"Software", "Ostrel 1.1.0"}, {"ostrel-view", "ostrel-view/1 r=10"}};
    ASSERT_TRUE(WritePngFile(path, image, texts, false).Ok());
    const TPngReadResult png = ReadPngFile(path);
    ASSERT_TRUE(png.Ok()) << png.Detail;
    EXPECT_EQ(png.Image.Width, 37);
    EXPECT_EQ(png.Image.Height, 11);
    EXPECT_EQ(png.Image.Channels, channels);
    EXPECT_EQ(png.Image.Pixels, image.Pixels);
    ASSERT_NE(FindPngText(png, "ostrel-view"), nullptr);
    EXPECT_EQ(*FindPngText(png, "ostrel-view"), "ostrel-view/1 r=10");
    EXPECT_EQ(*FindPngText(png, "Software"), "Ostrel 1.1.0");
    EXPECT_EQ(FindPngText(png, "Comment"), nullptr);
    // The usual permissions for a new file, not the temporary file's own.
    const mode_t mask = umask(0);
    // umask can only be read by setting it, so the real mask is put back at once, before another
    // file is created.
    umask(mask);
    // With a mask of 022 this expects 0644.
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0666 & ~mask));
  }
  EXPECT_EQ(Files().size(), 2u);  // no temporary file left
}

TEST_F(PngFile, NeverOverwritesUnlessAskedTo) {
  const fs::path path = FFolder / "taken.png";
  ASSERT_TRUE(WritePngFile(path, Gradient(4, 4, 3), {}, false).Ok());
  const auto before = ReadBytes(path);
  // Both images hold 48 bytes of pixels (4*4*3 and 8*2*3), so it is the width, 4 or 8, that tells
  // which one is on disk.
  const TPngWriteResult again = WritePngFile(path, Gradient(8, 2, 3), {}, false);
  EXPECT_EQ(again.Error, TPngError::Exists);
  EXPECT_EQ(ReadBytes(path), before);
  ASSERT_TRUE(WritePngFile(path, Gradient(8, 2, 3), {}, true).Ok());
  EXPECT_EQ(ReadPngFile(path).Image.Width, 8);
  EXPECT_EQ(Files(), std::vector<std::string>{"taken.png"});
}

TEST_F(PngFile, AFailedWriteLeavesNoFile) {
  // A folder that does not exist.
  const TPngWriteResult missing = WritePngFile(FFolder / "no" / "such.png", Gradient(4, 4, 3), {}, true);
  EXPECT_EQ(missing.Error, TPngError::CannotWrite);
  EXPECT_FALSE(missing.Detail.empty());
  // The data does not fit: a file size limit stands in for a full disk.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Must come before the limit is lowered: by default SIGXFSZ kills the process, while an ignored
  // one lets the write fail with EFBIG.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit changes, because an unprivileged process cannot raise a hard limit again.
  // The noise image has 30000 bytes of pixels, far above 4096.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const TPngWriteResult full = WritePngFile(FFolder / "big.png", Noise(100, 100), {}, true);
  // Restored before the checks, so that the limit does not touch anything the test program itself
  // writes.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(full.Error, TPngError::CannotWrite);
  EXPECT_EQ(full.Detail, std::strerror(EFBIG));  // the system's reason, not the library's
  EXPECT_TRUE(Files().empty());
  // Nothing to write.
  EXPECT_EQ(WritePngFile(FFolder / "empty.png", TOstrelImage{}, {}, true).Error, TPngError::CannotWrite);
  TOstrelImage ragged = Gradient(4, 4, 3);
  // Leaves 47 bytes where a 4x4 image of three channels needs 48.
  ragged.Pixels.pop_back();
  EXPECT_EQ(WritePngFile(FFolder / "ragged.png", ragged, {}, true).Error, TPngError::CannotWrite);
  EXPECT_TRUE(Files().empty());
}

TEST_F(PngFile, ANameAsLongAsTheFileSystemAllowsIsWritable) {
  const long longest = pathconf(FFolder.c_str(), _PC_NAME_MAX);
  // pathconf gives -1 when there is no limit or it fails. This check keeps the subtraction below
  // from going negative and wrapping in the cast.
  ASSERT_GT(longest, 4);
  // With a limit of 255 this is 251 letters and ".png", so a temporary name made by adding to the
  // final name would be too long.
  const std::string name = std::string(static_cast<std::size_t>(longest) - 4, 'n') + ".png";
  // The first pass creates the file and the second replaces it, so both ways of putting it in
  // place meet the longest name.
  for (const bool replace : {false, true}) {
    const TPngWriteResult written = WritePngFile(FFolder / name, Gradient(3, 2, 3), {}, replace);
    ASSERT_TRUE(written.Ok()) << written.Detail;
    EXPECT_TRUE(ReadPngFile(FFolder / name).Ok());
  }
  // One byte more is the system's refusal, and leaves nothing behind.
  const TPngWriteResult tooLong = WritePngFile(FFolder / ("x" + name), Gradient(3, 2, 3), {}, true);
  EXPECT_EQ(tooLong.Error, TPngError::CannotWrite);
  EXPECT_EQ(tooLong.Detail, std::strerror(ENAMETOOLONG));
  EXPECT_EQ(Files(), std::vector<std::string>{name});
}

TEST_F(PngFile, RowsComeOneAtATimeIntoAHiddenFileOfAShortName) {
  const TOstrelImage image = Gradient(9, 6, 4);
  std::vector<int> asked;
  std::vector<std::string> during;
  TPngRows rows;
  rows.Width = image.Width;
  rows.Height = image.Height;
  rows.Channels = image.Channels;
  // The callback returns a pointer to the start of row y inside image and captures by reference,
  // so image, asked and during must outlive the write.
  rows.Row = [&](int y) {
    asked.push_back(y);
    // Listing the folder at the first row shows the state in mid-write: the hidden file is there
    // already and the final name is not.
    if (y == 0) during = Files();
    return image.Pixel(0, y);
  };
  const std::string name(200, 'r');
  ASSERT_TRUE(WritePngRows(FFolder / name, rows, {{"Software", "rows"}}, false).Ok());
  // Each row is asked for once, from top to bottom, so a source may produce rows as it goes and
  // need not keep them.
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  ASSERT_EQ(during.size(), 1u);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(during[0].rfind(".ostrel-", 0), 0u) << during[0];
  // The target name has 200 characters, so a bound of 16 shows that the temporary name does not
  // grow with it.
  EXPECT_LE(during[0].size(), 16u);
  const TPngReadResult png = ReadPngFile(FFolder / name);
  ASSERT_TRUE(png.Ok()) << png.Detail;
  EXPECT_EQ(png.Image.Pixels, image.Pixels);
  EXPECT_EQ(*FindPngText(png, "Software"), "rows");
  // A source that cannot give a row stops the write, with its reason, and
  // a source that throws is caught: neither leaves a file.
  rows.Row = [&](int y) { return y < 3 ? image.Pixel(0, y) : nullptr; };
  // The writer hands this text back as Detail when Row returns null, here at y = 3, after three
  // rows were delivered.
  rows.Failure = "the strip could not be drawn";
  const TPngWriteResult stopped = WritePngRows(FFolder / "stopped.png", rows, {}, true);
  EXPECT_EQ(stopped.Error, TPngError::CannotWrite);
  EXPECT_EQ(stopped.Detail, "the strip could not be drawn");
  // The return type must be spelled out: a body that only throws would deduce void and not fit the
  // callback.
  rows.Row = [](int) -> const std::uint8_t* { throw std::bad_alloc(); };
  EXPECT_EQ(WritePngRows(FFolder / "thrown.png", rows, {}, true).Error, TPngError::CannotWrite);
  EXPECT_EQ(Files(), std::vector<std::string>{name});
}

// The encoder's settings and its bands: a picture of many bands (2 MiB of
// pixels each) compressed on several threads reads back pixel for pixel in
// every filter and channel count, and its bytes do not depend on the
// threads. Rows taken one by one from a source come out the same as the
// image in memory.
TEST_F(PngFile, EveryFilterAndBandingReadsBackTheSamePixels) {
  struct Case {
    const char* name;
    TOstrelImage image;
    TPngEncoding encoding;
  };
  TOstrelImage wide = Gradient(3000, 1100, 4);                                      // 13.2 MB: 7 bands
  for (std::size_t i = 0; i < wide.Pixels.size(); i += 97) wide.Pixels[i] ^= 0x5A;  // not only runs
  const TOstrelImage noise = Noise(1500, 1200);                                     // 5.4 MB: 3 bands
  const Case cases[] = {
      {"none", noise, {0, 6, 0, 0}},      {"sub", wide, {1, 1, 3, 0}},
      {"up (the default)", wide, {}},     {"paeth", wide, {4, 2, 1, 0}},
      {"up, rgb", noise, {2, 1, 3, 0}},   {"libpng's own filters", noise, {-1, -1, -1, 1}},
      {"one row", Gradient(5, 1, 3), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPngEncoding one = c.encoding;
    one.Threads = 1;
    TPngEncoding many = c.encoding;
    many.Threads = 5;
    ASSERT_TRUE(WritePngFile(FFolder / "one.png", c.image, {{"Software", "bands"}}, true, one).Ok());
    ASSERT_TRUE(WritePngFile(FFolder / "many.png", c.image, {{"Software", "bands"}}, true, many).Ok());
    TPngRows rows;
    rows.Width = c.image.Width;
    rows.Height = c.image.Height;
    rows.Channels = c.image.Channels;
    std::vector<std::uint8_t> row;  // each row's bytes change once the next is asked for
    rows.Row = [&](int y) {
      row.assign(c.image.Pixel(0, y), c.image.Pixel(0, y) + std::size_t(c.image.Width) * c.image.Channels);
      return row.data();
    };
    ASSERT_TRUE(WritePngRows(FFolder / "rows.png", rows, {{"Software", "bands"}}, true, many).Ok());
    const std::vector<std::uint8_t> bytes = ReadBytes(FFolder / "one.png");
    EXPECT_EQ(ReadBytes(FFolder / "many.png"), bytes);
    EXPECT_EQ(ReadBytes(FFolder / "rows.png"), bytes);
    TPngReadOptions options;
    options.MaxMemory = std::uint64_t{64} << 20;
    const TPngReadResult png = ReadPngFile(FFolder / "many.png", options);
    ASSERT_TRUE(png.Ok()) << png.Detail;
    EXPECT_EQ(png.Image.Channels, c.image.Channels);
    EXPECT_TRUE(png.Image.Pixels == c.image.Pixels);
    ASSERT_NE(FindPngText(png, "Software"), nullptr);
  }
}

// A writer killed mid-write leaves its temporary file; the next write into
// that folder removes it, and only it: not one a living writer holds (its
// lock), nor one just made, nor a file of another name.
TEST_F(PngFile, AWriteRemovesTheTemporaryFilesKilledWritersLeft) {
  const auto make = [&](const std::string& name, bool old) {
    const std::string path = FFolder / name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    EXPECT_GE(fd, 0) << name;
    if (old) {
      const timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
      futimens(fd, times);
    }
    return fd;
  };
  close(make(".ostrel-Stale1", true));
  close(make(".ostrel-fresh1", false));
  close(make(".ostrel-x", true));
  close(make("ostrel-Stale2", true));
  const int held = make(".ostrel-Held01", true);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  ASSERT_TRUE(WritePngFile(FFolder / "new.png", Gradient(4, 4, 3), {}, false).Ok());
  std::vector<std::string> files = Files();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files,
            (std::vector<std::string>{".ostrel-Held01", ".ostrel-fresh1", ".ostrel-x", "new.png", "ostrel-Stale2"}));
  close(held);
}

TEST_F(PngFile, RefusesWhatIsNotAWholePng) {
  const fs::path good = FFolder / "good.png";
  ASSERT_TRUE(WritePngFile(good, Gradient(64, 64, 3), {{"ostrel-view", "x"}}, true).Ok());
  const std::vector<std::uint8_t> bytes = ReadBytes(good);
  // Copies the first n bytes; n must not exceed the size of the good file.
  const auto prefix = [&](std::size_t n) { return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(n)); };
  std::vector<std::uint8_t> flipped = bytes;
  flipped[40] ^= 0xFF;  // inside IHDR: its checksum no longer matches
  const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '\n'};
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    TPngError error;
  };
  // An empty input is not a PNG, but a correct start of the signature counts as cut short. A PNG
  // ends with a 12-byte IEND chunk, so dropping 6 bytes leaves all pixel data in place and the
  // file must still be refused.
  const std::vector<Case> cases = {
      {"empty", {}, TPngError::NotPng},
      {"text", text, TPngError::NotPng},
      {"signature only, cut", prefix(5), TPngError::Truncated},
      {"signature only", prefix(8), TPngError::Truncated},
      {"cut in the header", prefix(20), TPngError::Truncated},
      {"cut in the data", prefix(bytes.size() / 2), TPngError::Truncated},
      {"cut before the end", prefix(bytes.size() - 6), TPngError::Truncated},
      {"bad checksum", flipped, TPngError::Corrupt},
  };
  for (const Case& c : cases) {
    // The empty case passes size 0 with a pointer that may be null.
    const TPngReadResult png = ReadPng(c.data.data(), c.data.size());
    EXPECT_EQ(png.Error, c.error) << c.name << ": " << png.Detail;
    // A refused file must not hand over the rows or texts decoded before the error.
    EXPECT_TRUE(png.Image.Pixels.empty() && png.Texts.empty()) << c.name;
  }
  EXPECT_EQ(ReadPngFile(FFolder / "missing.png").Error, TPngError::CannotOpen);
  // A directory exists, but is reported like a file that cannot be opened.
  EXPECT_EQ(ReadPngFile(FFolder).Error, TPngError::CannotOpen);
  WriteBytes(FFolder / "cut.png", prefix(100));
  EXPECT_EQ(ReadPngFile(FFolder / "cut.png").Error, TPngError::Truncated);
}

TEST_F(PngFile, ReadsOtherFormatsAsEightBitRgbOrRgba) {
  // Files made by another encoder: palette, grey, 16-bit, interlaced, alpha.
  struct Case {
    const char* name;
    const char* command;
    // The count expected after reading, not the one stored: palette and grey images are widened to
    // three channels.
    int channels;
  };
  const std::vector<Case> cases = {
      {"palette", "png8:", 3},
      {"gray", "-colorspace Gray -depth 8 png:", 3},
      {"rgb16", "-depth 16 png48:", 3},
      {"interlaced", "-interlace PNG png24:", 3},
      {"alpha", "-alpha set -channel A -evaluate set 50% png32:", 4},
  };
  // A machine without the tool skips the test instead of failing it.
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's convert is missing";
  for (const Case& c : cases) {
    const fs::path path = FFolder / (std::string(c.name) + ".png");
    // Each command ends in a format prefix such as "png8:", so the path must follow without a
    // space, as in "png8:/tmp/palette.png".
    const std::string command = std::string("convert -size 5x3 gradient:red-blue ") + c.command + path.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const TPngReadResult png = ReadPngFile(path);
    ASSERT_TRUE(png.Ok()) << c.name << ": " << png.Detail;
    EXPECT_EQ(png.Image.Width, 5) << c.name;
    EXPECT_EQ(png.Image.Height, 3) << c.name;
    // Only size and channel count are compared; the pixel values of the converted images are not
    // checked.
    EXPECT_EQ(png.Image.Channels, c.channels) << c.name;
  }
}

}  // namespace
