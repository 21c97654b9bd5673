// Reading PNG files of every kind libpng reads, and files made to cost:
// each hostile file is read in a child process of its own, whose growth in
// resident memory (getrusage) must stay within the bound any file of about
// a megabyte is held to.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "OstrelTesting.h"
#include "ViewSupport.h"
#include "pictures/PngFile.h"
#include "pictures/SnapshotView.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// The most a read may make the process grow by.
constexpr long kMemoryBoundKiB = 64L * 1024;

// compressBound gives a size that compress2 cannot overrun in one call, so the buffer is made that
// large and cut afterwards: size goes in as the room available and comes back as the bytes
// written.
TBytes Deflate(const TBytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  TBytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

// The zlib stream of Rows rows of RowBytes zero bytes each behind filter
// byte 0, made without holding them.
TBytes DeflateZeroRows(std::size_t rowBytes, std::size_t rows) {
  // One row buffer is fed to the stream over and over, so the cost here is a row and the
  // compressed output, not the picture. DeflateZeroRows(4, 4) feeds four times 5 bytes: the filter
  // byte and 4 samples.
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, Z_BEST_SPEED), Z_OK);
  const TBytes row(rowBytes + 1, 0);
  TBytes out;
  std::array<std::uint8_t, 1 << 16> buffer{};
  // One pass more than there are rows: the last gives no input and only asks deflate to finish,
  // which writes out what it still holds and the stream's checksum.
  for (std::size_t y = 0; y <= rows; ++y) {
    const bool last = y == rows;
    // The cast is there because next_in is not a pointer to const by default; deflate only reads
    // from it.
    z.next_in = const_cast<Bytef*>(row.data());
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    // A buffer filled to the end may mean that more output is waiting, so deflate is called again
    // until it leaves room. Leaving early would drop compressed bytes or, on the last pass, the
    // end of the stream.
    do {
      z.next_out = buffer.data();
      z.avail_out = buffer.size();
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
    } while (z.avail_out == 0 || (last && z.avail_in > 0));
  }
  deflateEnd(&z);
  return out;
}

// A PNG put together chunk by chunk, whatever its chunks say.
class TPngBytes {
 public:
  // The eight signature bytes come before any chunk, so even an empty object starts as a PNG does.
  TPngBytes() : FBytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'} {}

  // Appends length, type, data and checksum. The length counts the data alone, while the checksum
  // covers type and data, which is why start is taken after the length is written. Type must point
  // to at least four characters. Nothing checks the order or sense of the chunks.
  TPngBytes& Chunk(const char* type, const TBytes& data) {
    Put32(static_cast<std::uint32_t>(data.size()));
    const std::size_t start = FBytes.size();
    FBytes.insert(FBytes.end(), type, type + 4);
    FBytes.insert(FBytes.end(), data.begin(), data.end());
    Put32(static_cast<std::uint32_t>(crc32(0, FBytes.data() + start, static_cast<uInt>(FBytes.size() - start))));
    return *this;
  }
  // A chunk whose length field says Claimed, followed by Data only.
  TPngBytes& Claim(const char* type, std::uint32_t claimed, const TBytes& data) {
    // No checksum follows, as the reader should run out of file while still inside the data. Call
    // it last: whatever is appended after it would count as part of the claimed data.
    Put32(claimed);
    FBytes.insert(FBytes.end(), type, type + 4);
    FBytes.insert(FBytes.end(), data.begin(), data.end());
    return *this;
  }
  // Builds the 13 bytes of IHDR: two big-endian sizes of 4 bytes, then five single bytes. The
  // values are taken as given and are not compared with the image data added later, so a header
  // may promise far more than the file holds.
  TPngBytes& Header(std::uint32_t width, std::uint32_t height, int depth, int colour) {
    TBytes data;
    for (std::uint32_t v : {width, height})
      for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<std::uint8_t>(v >> shift));
    // The three zeros are the compression method, the filter method and no interlacing.
    data.insert(data.end(), {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colour), 0, 0, 0});
    return Chunk("IHDR", data);
  }
  // A compressed text: keyword, method 0, the text deflated.
  TPngBytes& CompressedText(const std::string& key, const TBytes& text) { return Packed(key, Deflate(text)); }
  // The same with the text deflated already.
  TPngBytes& Packed(const std::string& key, const TBytes& packed) {
    // The first zero ends the keyword and the second is the compression method. Taking the text
    // already deflated lets a caller repeat one packed text many times and pay for the compression
    // once.
    TBytes data(key.begin(), key.end());
    data.insert(data.end(), {0, 0});
    data.insert(data.end(), packed.begin(), packed.end());
    return Chunk("zTXt", data);
  }
  // The zero separates keyword and value; the value has no terminator of its own, since the
  // chunk's length says where it ends.
  TPngBytes& Text(const std::string& key, const std::string& value) {
    TBytes data(key.begin(), key.end());
    data.push_back(0);
    data.insert(data.end(), value.begin(), value.end());
    return Chunk("tEXt", data);
  }
  // A 4 x 4 grey picture, all 0.
  TPngBytes& SmallImage() { return Header(4, 4, 8, 0).Chunk("IDAT", DeflateZeroRows(4, 4)); }
  TPngBytes& End() { return Chunk("IEND", {}); }
  // The reference points into this object. Where the object is a temporary at the start of a
  // chain, the bytes must be copied before the full expression ends, as the test cases do.
  const TBytes& Bytes() const { return FBytes; }

 private:
  // Highest byte first, as PNG stores its numbers: 1 << 26 is appended as 4, 0, 0, 0.
  void Put32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) FBytes.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  TBytes FBytes;
};

// What a read in a child process gave, and how much the child grew.
struct TChildRead {
  // The whole struct goes through a pipe as raw bytes, so its members must stay plain values. A
  // std::string here would send a pointer that means nothing in the parent. The parent clears
  // Finished again if the child's exit was not clean.
  bool Finished = false;  // the child ended normally, having sent this
  TPngError Error = TPngError::None;
  int Width = 0, Height = 0, Channels = 0;
  int Texts = 0;
  std::uint64_t TextBytes = 0;
  // The difference of two peaks, so memory taken and given back during the read still counts.
  long GrowthKiB = 0;
  // A fixed array for the same reason; a longer message is cut to 199 characters and its
  // terminator.
  char Detail[200] = {};
};

// The size of the process's address space, in bytes.
std::uint64_t AddressSpace() {
  // The first number in statm is the total size in pages; it is multiplied by the page size. If
  // the file cannot be read, pages stays 0 and so does the result.
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Reads the bytes in a child process; with Headroom, under an address space
// limit of that much more than the child has at its start.
TChildRead ReadInChild(const TBytes& bytes, bool pixels, std::uint64_t headroom = 0) {
  // A child for each read keeps a crash away from the test, and gives each measurement a fresh
  // start: the peak of a process does not go down, so a costly read would hide the growth of those
  // after it in the same process. Failure to make the pipe or the child comes back as a result
  // with Finished false.
  int channel[2];
  if (pipe(channel) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    if (headroom) {
      // The limit is set on top of what the child already uses, because the fork inherits the
      // parent's address space, test files included. Exit code 2 leaves the pipe empty, which the
      // parent sees as a read that did not finish.
      const rlimit limit{AddressSpace() + headroom, RLIM_INFINITY};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    }
    // The first measurement comes after the limit is set and right before the read, so only the
    // read and its result lie between the two.
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    TPngReadOptions options;
    options.Pixels = pixels;
    const TPngReadResult png = ReadPng(bytes.data(), bytes.size(), options);
    getrusage(RUSAGE_SELF, &after);
    TChildRead read;
    read.Finished = true;
    read.Error = png.Error;
    read.Width = png.Image.Width;
    read.Height = png.Image.Height;
    read.Channels = png.Image.Channels;
    read.Texts = static_cast<int>(png.Texts.size());
    // Keys count as well as values, so many long keys cannot slip past the check on the total.
    for (const TPngText& text : png.Texts) read.TextBytes += text.Key.size() + text.Value.size();
    read.GrowthKiB = after.ru_maxrss - before.ru_maxrss;
    std::snprintf(read.Detail, sizeof read.Detail, "%s", png.Detail.c_str());
    const ssize_t sent = write(channel[1], &read, sizeof read);
    // _exit rather than exit: the child is a copy of the test program and must not run its exit
    // handlers or flush output buffers inherited from the parent.
    _exit(sent == static_cast<ssize_t>(sizeof read) ? 0 : 1);
  }
  // The parent must give up its own writing end. While it stays open, a child that dies without
  // sending anything would leave the read below waiting for ever.
  close(channel[1]);
  TChildRead read;
  std::size_t got = 0;
  // A read from a pipe may return less than was asked, so the parts are gathered until the struct
  // is full. Zero means the child closed its end early; a failed fork (-1) skips the loop.
  while (child > 0 && got < sizeof read) {
    const ssize_t n = ::read(channel[0], reinterpret_cast<char*>(&read) + got, sizeof read - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(channel[0]);
  int status = 0;
  // Reaps the child, so that the many reads of a test leave no zombies, and fetches its exit
  // status.
  if (child > 0) waitpid(child, &status, 0);
  // The child sets Finished before it sends, so the flag alone proves nothing: the struct must
  // have arrived whole and the exit code must be 0.
  if (got != sizeof read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) read.Finished = false;
  return read;
}

// The files are all built in the parent before the first fork. A child therefore starts with them
// in its memory, and they do not count as growth. Each file is read twice, with and without
// pixels, as the two may rightly end differently.
TEST(PngRead, HostileFilesCostBoundedMemoryAndGiveTheirReason) {
  const TBytes mebibyte(1 << 20, 'a');
  struct Case {
    const char* What;
    TBytes Bytes;
    TPngError Pixels;  // a read of the pixels and texts
    TPngError Texts;   // a read of the texts alone
  };
  std::vector<Case> cases;
  {
    // About 1 MB of 990 compressed texts, each a mebibyte inflated.
    TPngBytes png;
    png.SmallImage();
    // Packed once and appended 990 times. Inflated, the texts would come to 990 MiB, yet the file
    // is valid: the reader has to leave texts out rather than refuse it.
    const TBytes packed = Deflate(mebibyte);
    for (int i = 0; i < 990; ++i) png.Packed("k", packed);
    cases.push_back({"990 zTXt chunks of 1 MiB each", png.End().Bytes(), TPngError::None, TPngError::None});
  }
  // A single row of 2^26 pixels at 8 bytes is 512 MiB. The image data holds one byte, so TooLarge,
  // not Corrupt, shows that the header was judged before the data was inflated.
  cases.push_back({"the header of a 2^26 x 1 16-bit RGBA image",
                   TPngBytes().Header(1u << 26, 1, 16, 6).Chunk("IDAT", Deflate({0})).End().Bytes(),
                   TPngError::TooLarge, TPngError::None});
  // 100000 x 100000 x 3 bytes is 30,000,000,000, more than 32 bits can hold; a size computed in 32
  // bits would wrap to something smaller.
  cases.push_back({"100000 x 100000 pixels",
                   TPngBytes().Header(100000, 100000, 8, 2).Chunk("IDAT", Deflate({0})).End().Bytes(),
                   TPngError::TooLarge, TPngError::None});
  // The claim is 629,145,600 bytes and three follow. A buffer of the claimed size, made before the
  // data is seen to be there, would cost far more than the file.
  cases.push_back({"a text chunk that claims 600 MB",
                   TPngBytes().SmallImage().Claim("tEXt", 600u << 20, {'k', 0, 'v'}).Bytes(), TPngError::Truncated,
                   TPngError::Truncated});
  // Truncated for the texts alone too: the pixels are not wanted, but the chunk still has to be
  // passed over to reach what follows.
  cases.push_back({"an image chunk that claims 600 MB",
                   TPngBytes().Header(4, 4, 8, 0).Claim("IDAT", 600u << 20, {1, 2, 3}).Bytes(), TPngError::Truncated,
                   TPngError::Truncated});
  cases.push_back({"8192 x 8192 RGBA of one colour (256 MiB in about 250 KB)",
                   TPngBytes()
                       .Header(8192, 8192, 8, 6)
                       .Text("ostrel-view", "ostrel-view/1 r=1 phi=0 theta=0 x=0 y=0")
                       .Chunk("IDAT", DeflateZeroRows(std::size_t{8192} * 4, 8192))
                       .End()
                       .Bytes(),
                   TPngError::TooLarge, TPngError::None});
  // The picture is accepted and is the largest here that is: 4000 x 3000 in three channels is
  // 36,000,000 bytes, about 35,157 KiB of the 65,536 allowed. A second full copy during the read
  // would break the bound.
  cases.push_back({"4000 x 3000 grey of one colour (a file that compresses well)",
                   TPngBytes().Header(4000, 3000, 8, 0).Chunk("IDAT", DeflateZeroRows(4000, 3000)).End().Bytes(),
                   TPngError::None, TPngError::None});
  // The small first letter marks the chunk as ancillary, so a reader that does not know it may
  // skip it.
  cases.push_back({"a private chunk of 2 MiB",
                   TPngBytes().SmallImage().Chunk("prIv", TBytes(2u << 20, 7)).End().Bytes(), TPngError::None,
                   TPngError::None});
  // One text far beyond the bound must be dropped without being inflated whole, and the read still
  // succeeds.
  cases.push_back({"one compressed text of 100 MiB",
                   TPngBytes().SmallImage().CompressedText("big", TBytes(100u << 20, 'b')).End().Bytes(),
                   TPngError::None, TPngError::None});
  {
    // A colour profile inflating to 100 MiB: not needed, skipped.
    TBytes data = {'p', 0, 0};
    // The profile chunk is laid out like a compressed text: name, zero, method 0, then the zlib
    // stream.
    const TBytes packed = Deflate(TBytes(100u << 20, 0));
    data.insert(data.end(), packed.begin(), packed.end());
    cases.push_back(
        {"a colour profile of 100 MiB",
         TPngBytes().Header(4, 4, 8, 2).Chunk("iCCP", data).Chunk("IDAT", DeflateZeroRows(12, 4)).End().Bytes(),
         TPngError::None, TPngError::None});
  }
  {
    TPngBytes png;
    png.SmallImage();
    // Each chunk takes 15 bytes in the file and holds 2 of text, 120,000 in all. The bound on text
    // bytes does not stop these; the cost lies in the number of entries.
    for (int i = 0; i < 60000; ++i) png.Text("t", "v");
    cases.push_back({"60000 text chunks", png.End().Bytes(), TPngError::None, TPngError::None});
  }
  {
    // Image data that is no zlib stream, its checksum right: a read of the
    // texts never looks inside it.
    const TBytes garbage(5000, 0x5A);
    cases.push_back({"image data that does not inflate",
                     TPngBytes().Header(40, 40, 8, 2).Chunk("IDAT", garbage).End().Bytes(), TPngError::Corrupt,
                     TPngError::None});
  }
  // A file without a picture is refused even when only its texts are asked for.
  cases.push_back(
      {"no image data", TPngBytes().Header(4, 4, 8, 0).End().Bytes(), TPngError::Corrupt, TPngError::Corrupt});
  // The picture is complete, yet the missing IEND makes the file count as cut off, since texts
  // could have followed.
  cases.push_back({"no end chunk", TPngBytes().SmallImage().Bytes(), TPngError::Truncated, TPngError::Truncated});

  for (const Case& c : cases) {
    for (const bool pixels : {true, false}) {
      SCOPED_TRACE(std::string(c.What) + (pixels ? ", pixels" : ", texts only") + ", " +
                   std::to_string(c.Bytes.size()) + " bytes");
      const TChildRead read = ReadInChild(c.Bytes, pixels);
      // Fatal, because the other fields mean nothing if the child did not report.
      ASSERT_TRUE(read.Finished) << "the read crashed, threw or could not report";
      EXPECT_EQ(read.Error, pixels ? c.Pixels : c.Texts) << read.Detail;
      EXPECT_LE(read.GrowthKiB, kMemoryBoundKiB);
      EXPECT_LE(read.TextBytes, kMaxPngTextBytes);
      if (read.Error == TPngError::None) {
        // A successful read of the texts alone leaves the picture empty, so a width above 0 is
        // expected only with pixels.
        EXPECT_EQ(read.Width > 0, pixels);
      } else {
        // A refusal hands over nothing, not even the texts found before the trouble.
        EXPECT_EQ(read.Width, 0);
        EXPECT_EQ(read.Texts, 0);
        EXPECT_NE(read.Detail[0], '\0') << "a refusal says what is wrong";
      }
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro, Clang through __has_feature, so both have to be asked.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(PngRead, MemoryThatCannotBeHadIsARefusalNotAnException) {
  // The sanitizer reserves its shadow memory in the address space.
  if (kAddressSanitizer) GTEST_SKIP() << "an address space limit does not work under AddressSanitizer";
  const TBytes picture = TPngBytes().Header(4000, 3000, 8, 0).Chunk("IDAT", DeflateZeroRows(4000, 3000)).End().Bytes();
  // The result needs about 34 MiB and the child may grow by 16. The same picture reads well in the
  // test above, so the limit alone causes the refusal.
  const TChildRead read = ReadInChild(picture, true, 16u << 20);
  ASSERT_TRUE(read.Finished) << "the read crashed, threw or could not report";
  EXPECT_EQ(read.Error, TPngError::NoMemory) << read.Detail;
  EXPECT_EQ(read.Width, 0);
}

TEST(PngRead, TextsAreKeptUpToTheirBoundInOrder) {
  // Texts of 400 KiB each: two fit the bound, the third does not, the
  // small one after it still does.
  const std::string big(400u << 10, 'x');
  TPngBytes png;
  // The third text is small in the file but 400 KiB inflated. With 800 KiB kept already, it is the
  // inflated size that rules it out.
  png.SmallImage().Text("a", big).Text("b", big).CompressedText("c", TBytes(big.begin(), big.end()));
  const TBytes bytes = png.Text("d", "small").End().Bytes();
  for (const bool pixels : {true, false}) {
    TPngReadOptions options;
    options.Pixels = pixels;
    const TPngReadResult read = ReadPng(bytes.data(), bytes.size(), options);
    ASSERT_TRUE(read.Ok()) << read.Detail;
    std::vector<std::string> keys;
    for (const TPngText& text : read.Texts) keys.push_back(text.Key);
    // One text that does not fit is left out by itself; the reader goes on and takes a later one
    // that does.
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "d"}));
  }
}

TEST(PngRead, ATextLargerThanTheBoundHidesNoTextAfterIt) {
  // One text alone beyond the bound, plain or compressed, then smaller ones
  // (the view among them) that fit: only the large one is skipped.
  const std::string huge((1u << 20) + 10, 'x');
  const std::string view = "ostrel-view/1 r=10 phi=0 theta=0 x=0 y=0";
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    TPngBytes png;
    png.SmallImage().Text("a", "first");
    if (compressed)
      png.CompressedText("huge", TBytes(huge.begin(), huge.end()));
    else
      png.Text("huge", huge);
    const TBytes bytes = png.Text("ostrel-view", view).Text("d", "small").End().Bytes();
    TTempFolder folder;
    const std::string path = folder.Path + "/huge-text.png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    for (const bool pixels : {true, false})
      for (const bool file : {false, true}) {
        SCOPED_TRACE(std::string(pixels ? "pixels" : "texts alone") + (file ? ", from the file" : ", in memory"));
        TPngReadOptions options;
        options.Pixels = pixels;
        const TPngReadResult read = file ? ReadPngFile(path, options) : ReadPng(bytes.data(), bytes.size(), options);
        ASSERT_TRUE(read.Ok()) << read.Detail;
        std::vector<std::string> keys;
        for (const TPngText& text : read.Texts) keys.push_back(text.Key);
        EXPECT_EQ(keys, (std::vector<std::string>{"a", "ostrel-view", "d"}));
      }
    // --view and a dropped file read the view through it.
    TOstrelView read;
    std::string reason;
    EXPECT_TRUE(ReadSnapshotView(path, read, reason)) << reason;
  }
}

// A picture written by libpng in the file's own format, from samples given
// pixel by pixel.
struct TFormat {
  const char* What;
  int Depth;
  int Colour;  // PNG_COLOR_TYPE_...
  bool Interlaced;
  std::vector<png_color> Palette;
  TBytes Transparency;                                   // palette alphas, or one grey/RGB value (16 bits a channel)
  std::function<int(int x, int y, int channel)> Sample;  // in the file's depth
  // Left empty by tests that compare the picture in another way; those must not call it.
  std::function<std::array<int, 4>(int x, int y)> Expected;  // 8-bit RGBA
  int Channels;                                              // of the picture read
};

// Packs the samples into rows of the file's own depth and lets libpng encode them into memory.
// Texts in before are written ahead of the picture, those in after behind it.
TBytes WriteWithLibpng(const TFormat& f, int width, int height, const std::vector<png_text>& before,
                       const std::vector<png_text>& after) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  TBytes out;
  // The callback captures nothing, as libpng takes a plain function pointer; it finds the output
  // through the pointer registered with it.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* bytes = static_cast<TBytes*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, f.Depth, f.Colour, f.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!f.Palette.empty()) png_set_PLTE(png, info, f.Palette.data(), static_cast<int>(f.Palette.size()));
  if (!f.Transparency.empty()) {
    if (f.Colour == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, f.Transparency.data(), static_cast<int>(f.Transparency.size()), nullptr);
    } else {
      png_color_16 colour{};
      // Grey and red share the first value, so one list serves both colour types. Three values
      // must be given even for grey.
      colour.gray = colour.red = f.Transparency[0];
      colour.green = f.Transparency[1];
      colour.blue = f.Transparency[2];
      png_set_tRNS(png, info, nullptr, 0, &colour);
    }
  }
  if (!before.empty()) png_set_text(png, info, before.data(), static_cast<int>(before.size()));
  png_write_info(png, info);
  // The channels stored in the file, 1 for a palette, which is not the Channels of the picture
  // read back.
  const int channels = png_get_channels(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<TBytes> rows(height, TBytes(rowBytes, 0));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) {
        const int v = f.Sample(x, y, c);
        // The sample's position counted in bits from the start of the row. At depth 4 with one
        // channel, x = 3 gives bit 12: byte 1, shifted by 8 - 4 - 4 = 0, the low half.
        const std::size_t bit = (static_cast<std::size_t>(x) * channels + c) * f.Depth;
        if (f.Depth == 16) {
          rows[y][bit / 8] = static_cast<std::uint8_t>(v >> 8);
          rows[y][bit / 8 + 1] = static_cast<std::uint8_t>(v);
        } else {
          // The rows start as zeros, so samples sharing a byte can be joined with OR. A sample too
          // large for its depth would spill into its neighbour.
          rows[y][bit / 8] |= static_cast<std::uint8_t>(v << (8 - f.Depth - bit % 8));
        }
      }
  std::vector<png_bytep> pointers;
  for (TBytes& row : rows) pointers.push_back(row.data());
  // With this libpng takes whole rows and picks the pixels of each interlace pass itself.
  png_set_interlace_handling(png);
  png_write_image(png, pointers.data());
  // Set only now, so that png_write_end writes these texts after the image data.
  if (!after.empty()) png_set_text(png, info, after.data(), static_cast<int>(after.size()));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::array<int, 4> Grey(int v, int a = 255) { return {v, v, v, a}; }

TEST(PngRead, ReadsEveryFormatAsEightBitRgbOrRgba) {
  // Seven pixels do not fill whole bytes at 1, 2 or 4 bits, so each packed row ends in a partly
  // used byte. The size is also no multiple of the 8 x 8 interlace pattern.
  constexpr int kWidth = 7, kHeight = 5;
  const auto g = [](int x, int y) { return x * 30 + y; };  // 0 to 184
  const std::vector<png_color> two = {{255, 0, 0}, {0, 0, 255}};
  std::vector<png_color> sixteen;
  // All entries differ in each channel, so a wrong index or swapped channels show. Entry 5 is 80,
  // 250, 5.
  for (int i = 0; i < 16; ++i)
    sixteen.push_back({static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i), static_cast<png_byte>(i)});
  // Low depths are stretched to the full range: times 255, 85 and 17 for 1, 2 and 4 bits, so the
  // largest sample becomes 255. Sixteen bits keep their high byte. Channels is 4 where the file
  // has alpha or transparency, otherwise 3.
  const std::vector<TFormat> formats = {
      {"grey, 1 bit",
       1,
       PNG_COLOR_TYPE_GRAY,
       false,
       {},
       {},
       [](int x, int y, int) { return (x + y) & 1; },
       [](int x, int y) { return Grey(((x + y) & 1) * 255); },
       3},
      {"grey, 2 bits",
       2,
       PNG_COLOR_TYPE_GRAY,
       false,
       {},
       {},
       [](int x, int y, int) { return (x + y) % 4; },
       [](int x, int y) { return Grey((x + y) % 4 * 85); },
       3},
      {"grey, 4 bits",
       4,
       PNG_COLOR_TYPE_GRAY,
       false,
       {},
       {},
       [](int x, int y, int) { return (3 * x + y) % 16; },
       [](int x, int y) { return Grey((3 * x + y) % 16 * 17); },
       3},
      {"grey, 8 bits",
       8,
       PNG_COLOR_TYPE_GRAY,
       false,
       {},
       {},
       [&](int x, int y, int) { return g(x, y); },
       [&](int x, int y) { return Grey(g(x, y)); },
       3},
      {"grey, 16 bits",
       16,
       PNG_COLOR_TYPE_GRAY,
       false,
       {},
       {},
       [&](int x, int y, int) { return g(x, y) * 256 + 99; },
       [&](int x, int y) { return Grey(g(x, y)); },
       3},
      {"grey, 8 bits, one value transparent",
       8,
       PNG_COLOR_TYPE_GRAY,
       false,
       {},
       {30, 0, 0},
       [&](int x, int y, int) { return g(x, y); },
       [&](int x, int y) { return Grey(g(x, y), g(x, y) == 30 ? 0 : 255); },
       4},
      {"grey and alpha, 8 bits",
       8,
       PNG_COLOR_TYPE_GRAY_ALPHA,
       false,
       {},
       {},
       [&](int x, int y, int c) { return c == 0 ? g(x, y) : 255 - x; },
       [&](int x, int y) { return Grey(g(x, y), 255 - x); },
       4},
      {"grey and alpha, 16 bits",
       16,
       PNG_COLOR_TYPE_GRAY_ALPHA,
       false,
       {},
       {},
       [&](int x, int y, int c) { return (c == 0 ? g(x, y) : 200 - y) * 256; },
       [&](int x, int y) { return Grey(g(x, y), 200 - y); },
       4},
      {"RGB, 16 bits",
       16,
       PNG_COLOR_TYPE_RGB,
       false,
       {},
       {},
       [&](int x, int y, int c) { return (g(x, y) + c) * 256 + 255; },
       [&](int x, int y) {
         // The low byte of 255 tells cutting from rounding: 30 * 256 + 255 = 7935 must give 30,
         // where scaling by 255 / 65535 would round to 31.
         return std::array<int, 4>{g(x, y), g(x, y) + 1, g(x, y) + 2, 255};
       },
       3},
      {"RGBA, 16 bits",
       16,
       PNG_COLOR_TYPE_RGB_ALPHA,
       false,
       {},
       {},
       [&](int x, int y, int c) { return (g(x, y) + c) * 256; },
       [&](int x, int y) {
         return std::array<int, 4>{g(x, y), g(x, y) + 1, g(x, y) + 2, g(x, y) + 3};
       },
       4},
      {"palette, 1 bit",
       1,
       PNG_COLOR_TYPE_PALETTE,
       false,
       two,
       {},
       [](int x, int, int) { return x & 1; },
       [](int x, int) {
         return x & 1 ? std::array<int, 4>{0, 0, 255, 255} : std::array<int, 4>{255, 0, 0, 255};
       },
       3},
      {"palette, 4 bits, interlaced",
       4,
       PNG_COLOR_TYPE_PALETTE,
       true,
       sixteen,
       {},
       [](int x, int y, int) { return (x + 2 * y) % 16; },
       [](int x, int y) {
         // At x = 6, y = 4 the index is 14, which gives 224, 241, 14.
         const int i = (x + 2 * y) % 16;
         return std::array<int, 4>{i * 16, 255 - i, i, 255};
       },
       3},
      {"palette with transparency",
       8,
       PNG_COLOR_TYPE_PALETTE,
       false,
       two,
       {0, 128},
       [](int x, int, int) { return x & 1; },
       [](int x, int) {
         // Entry 0 has alpha 0 and entry 1 has 128. The red of the fully transparent entry must
         // still be there.
         return x & 1 ? std::array<int, 4>{0, 0, 255, 128} : std::array<int, 4>{255, 0, 0, 0};
       },
       4},
      {"RGB, 8 bits, interlaced",
       8,
       PNG_COLOR_TYPE_RGB,
       true,
       {},
       {},
       [&](int x, int y, int c) { return g(x, y) + c * 10; },
       [&](int x, int y) {
         return std::array<int, 4>{g(x, y), g(x, y) + 10, g(x, y) + 20, 255};
       },
       3},
      {"grey, 1 bit, interlaced",
       1,
       PNG_COLOR_TYPE_GRAY,
       true,
       {},
       {},
       [](int x, int y, int) { return (x * y) & 1; },
       [](int x, int y) { return Grey(((x * y) & 1) * 255); },
       3},
  };
  for (const TFormat& f : formats) {
    SCOPED_TRACE(f.What);
    const TBytes bytes = WriteWithLibpng(f, kWidth, kHeight, {}, {});
    const TPngReadResult png = ReadPng(bytes.data(), bytes.size());
    ASSERT_TRUE(png.Ok()) << png.Detail;
    ASSERT_EQ(png.Image.Width, kWidth);
    ASSERT_EQ(png.Image.Height, kHeight);
    ASSERT_EQ(png.Image.Channels, f.Channels);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const std::array<int, 4> want = f.Expected(x, y);
        const std::uint8_t* got = png.Image.Pixel(x, y);
        // Only the channels the picture has are compared; the 255 that Expected gives as alpha is
        // not looked at for three-channel pictures.
        for (int c = 0; c < f.Channels; ++c) ASSERT_EQ(got[c], want[c]) << x << ", " << y << ", channel " << c;
      }
  }
}

TEST(PngRead, APaletteBaselineMatchesItsFrameInTheKit) {
  // The frame a palette-optimising tool wrote out with four colours.
  const std::vector<png_color> colours = {{255, 0, 0}, {0, 128, 0}, {0, 0, 255}, {40, 40, 40}};
  // Blocks of 3 x 2 pixels in a diagonal run of the four colours: x = 7, y = 5 gives 2 + 2 = 4, so
  // colour 0 again.
  const auto index = [](int x, int y) { return (x / 3 + y / 2) % 4; };
  TOstrelImage frame{30, 20, 3, {}};
  for (int y = 0; y < frame.Height; ++y)
    for (int x = 0; x < frame.Width; ++x) {
      const png_color& c = colours[static_cast<std::size_t>(index(x, y))];
      frame.Pixels.insert(frame.Pixels.end(), {c.red, c.green, c.blue});
    }
  TTempFolder folder;
  for (const int depth : {2, 8}) {
    SCOPED_TRACE(depth);
    const TFormat palette{
        "palette", depth, PNG_COLOR_TYPE_PALETTE, false, colours, {}, [&](int x, int y, int) { return index(x, y); },
        {},        3};
    const TBytes bytes = WriteWithLibpng(palette, frame.Width, frame.Height, {}, {});
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the comparison opens it.
    std::ofstream(folder.Path + "/frame.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    TCompareOptions options;
    options.BaselineDir = folder.Path;
    options.OutputDir = folder.Path + "/out";
    const TTestResult result = CompareWithBaseline(frame, "frame", options);
    EXPECT_TRUE(result.Passed) << result.Message;
  }
}

TEST(PngRead, ReadsEveryKindOfTextBeforeAndAfterThePicture) {
  std::string utf8 = "zażółć gęślą jaźń";
  std::string packed(3000, 'p');
  std::vector<png_text> before(3), after(1);
  // Only pointers are stored, so the strings must outlive the call that writes the file; hence
  // they are named variables and not temporaries.
  const auto text = [](png_text& t, int compression, const char* key, std::string& value) {
    t.compression = compression;
    t.key = const_cast<char*>(key);
    t.text = value.data();
    t.text_length = value.size();
    t.itxt_length = value.size();
    t.lang = const_cast<char*>("pl");
    t.lang_key = const_cast<char*>("");
  };
  std::string plain = "plain";
  std::string packedItxt(2000, 'i');
  text(before[0], PNG_TEXT_COMPRESSION_NONE, "tEXt", plain);
  text(before[1], PNG_TEXT_COMPRESSION_zTXt, "zTXt", packed);
  text(before[2], PNG_ITXT_COMPRESSION_NONE, "iTXt", utf8);
  // Placed behind the picture, so a reader that stops at the image data would miss it.
  text(after[0], PNG_ITXT_COMPRESSION_zTXt, "iTXt packed", packedItxt);
  const TFormat grey{"grey", 8, PNG_COLOR_TYPE_GRAY, false, {}, {}, [](int, int, int) { return 0; }, {}, 3};
  const TBytes bytes = WriteWithLibpng(grey, 3, 3, before, after);
  for (const bool pixels : {true, false}) {
    TPngReadOptions options;
    options.Pixels = pixels;
    const TPngReadResult png = ReadPng(bytes.data(), bytes.size(), options);
    ASSERT_TRUE(png.Ok()) << png.Detail;
    const std::pair<const char*, std::string> expected[] = {
        {"tEXt", plain}, {"zTXt", packed}, {"iTXt", utf8}, {"iTXt packed", packedItxt}};
    for (const auto& [key, value] : expected) {
      const std::string* read = FindPngText(png, key);
      ASSERT_NE(read, nullptr) << key;
      EXPECT_EQ(*read, value) << key;
    }
  }
}

TEST(PngRead, OnlyARegularFileIsReadAndNothingElseWaits) {
  TTempFolder folder;
  const std::string fifo = folder.Path + "/pipe.png";
  // Nobody writes to this pipe, so an ordinary blocking open for reading would hang the test.
  // /dev/zero, in contrast, opens at once but has no end.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folderPng = folder.Path + "/folder.png";
  std::filesystem::create_directory(folderPng);
  for (const std::string& path : {fifo, std::string("/dev/zero"), folderPng}) {
    SCOPED_TRACE(path);
    for (const bool pixels : {true, false}) {
      TPngReadOptions options;
      options.Pixels = pixels;
      const TPngReadResult png = ReadPngFile(path, options);
      EXPECT_EQ(png.Error, TPngError::CannotOpen);
      EXPECT_FALSE(png.Detail.empty());
    }
    TOstrelView view;
    std::string reason;
    EXPECT_FALSE(ReadSnapshotView(path, view, reason));
    // rfind from position 0 can match only at the start, so this checks a prefix and leaves the
    // rest of the reason open.
    EXPECT_EQ(reason.rfind("Nie można otworzyć pliku (", 0), 0u) << reason;
  }
}

TEST(PngRead, AViewIsReadFromAPictureOfAnySizeWithoutItsPixels) {
  // A 16384 x 16384 snapshot (1 GiB of pixels), its view after the image.
  TTempFolder folder;
  const std::string path = folder.Path + "/big.png";
  const std::string view = "ostrel-view/1 r=3.5 phi=10 theta=20 x=0.5 y=-1";
  // The rows are 49,152 bytes each and are fed one at a time, so the test does not hold the
  // picture either.
  const TBytes bytes = TPngBytes()
                           .Header(16384, 16384, 8, 2)
                           .Chunk("IDAT", DeflateZeroRows(std::size_t{16384} * 3, 16384))
                           .Text("ostrel-view", view)
                           .End()
                           .Bytes();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  TOstrelView read;
  std::string reason;
  ASSERT_TRUE(ReadSnapshotView(path, read, reason)) << reason;
  // The values can all be held exactly as floats, so they are compared for equality without a
  // tolerance.
  EXPECT_EQ(read, (TOstrelView{3.5f, 10, 20, 0.5f, -1}));
  // Its pixels are more than the file may take.
  const TPngReadResult png = ReadPngFile(path);
  EXPECT_EQ(png.Error, TPngError::TooLarge) << png.Detail;
}

}  // namespace
