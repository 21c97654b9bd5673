// PNG files through libpng's sequential reader and writer. libpng reports
// errors by longjmp: the functions that call setjmp keep no C++ object with
// a destructor of their own, so the jump skips nothing that must run, and
// the C++ exceptions of what they call are caught outside them, after
// libpng's structures are freed.
//
// The reader hands libpng the file chunk by chunk: it knows where each
// chunk begins, so a chunk that claims more than the file holds is refused
// before libpng takes memory for it, the limits on what a chunk may take
// are set for each chunk from the text already kept, and a read of the
// texts skips the image data without reading it.
#include "pictures/PngFile.h"

#include <png.h>
#include <zlib.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string_view>

namespace {

constexpr std::size_t kSignature = 8;
// libpng keeps at most this many text chunks (its own default).
constexpr png_uint_32 kMaxTextChunks = 1000;

std::string SystemError(int error) { return std::strerror(error); }

// What libpng's error and memory callbacks share with the function that
// set the jump.
struct TSink {
  TPngError Error = TPngError::None;  // a refusal of ours; None for libpng's own error
  bool OutOfMemory = false;
  char Message[200] = {};
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<TSink*>(png_get_error_ptr(png));
  if (sink && sink->Error == TPngError::None) std::snprintf(sink->Message, sizeof sink->Message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // warnings change nothing we read

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
  void* memory = std::malloc(size);
  if (!memory) static_cast<TSink*>(png_get_mem_ptr(png))->OutOfMemory = true;
  return memory;
}

void Free(png_structp, png_voidp memory) { std::free(memory); }

// The bytes of a file being read, and what the reader knows of its chunks.
struct TReadState {
  TSink Sink;
  const std::uint8_t* Data = nullptr;  // the bytes in memory, or
  std::FILE* File = nullptr;           // the file they are read from
  std::uint64_t Size = 0;              // how many there are
  std::uint64_t Offset = 0;            // how many have been taken
  std::uint64_t NextChunk = kSignature;
  bool Pixels = true;
  bool SawImageData = false;
  bool ReadFailed = false;      // the system's read failed (errno says why)
  char Chunk[5] = {};           // the type of the chunk being read, printable
  png_infop Filling = nullptr;  // the info structure the texts go to now
  int Counted = 0;              // its texts counted in TextBytes
  std::uint64_t TextBytes = 0;  // of the texts kept within the bound, as the texts are collected
  std::uint64_t HeldBytes = 0;  // of every text libpng holds
};

// Up to n bytes from the source; fewer at its end or when reading fails.
std::size_t Take(TReadState& s, std::uint8_t* out, std::size_t n) {
  if (s.Data) {
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, s.Size - s.Offset));
    std::memcpy(out, s.Data + s.Offset, n);
  } else {
    n = std::fread(out, 1, n, s.File);
    if (std::ferror(s.File)) s.ReadFailed = true;
  }
  s.Offset += n;
  return n;
}

[[noreturn]] void Refuse(png_structp png, TReadState& s, TPngError error) {
  s.Sink.Error = error;
  png_error(png, s.Sink.Message);
}

// Takes exactly n bytes, or refuses the file.
void TakeAll(png_structp png, TReadState& s, std::uint8_t* out, std::size_t n) {
  if (Take(s, out, n) == n) return;
  if (s.ReadFailed) {
    std::snprintf(s.Sink.Message, sizeof s.Sink.Message, "%s", std::strerror(errno));
    Refuse(png, s, TPngError::CannotOpen);
  }
  std::snprintf(s.Sink.Message, sizeof s.Sink.Message, "the file ends inside chunk %s", s.Chunk);
  Refuse(png, s, TPngError::Truncated);
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint64_t TextSize(const png_text& text) {
  const auto length = [](const char* s) { return s ? std::strlen(s) : 0; };
  // An iTXt chunk's value is counted in itxt_length, the others' in text_length.
  const std::size_t value = text.compression > 0 ? text.itxt_length : text.text_length;
  return length(text.key) + value + length(text.lang) + length(text.lang_key);
}

// Counts the texts libpng has kept since the last call.
void CountTexts(png_structp png, TReadState& s) {
  png_textp text = nullptr;
  int count = 0;
  png_get_text(png, s.Filling, &text, &count);
  // A text that does not fit is skipped when the texts are collected, and
  // leaves the room to the ones after it.
  for (; s.Counted < count; ++s.Counted) {
    const std::uint64_t size = TextSize(text[s.Counted]);
    s.HeldBytes += size;
    if (size <= kMaxPngTextBytes - s.TextBytes) s.TextBytes += size;
  }
}

// libpng's read of a chunk's length and type: the chunk is checked against
// the file, and the limits for it set. Reading the texts alone, the image
// data is skipped, and the end chunk is handed over as an empty image data
// chunk: libpng's header read then ends there with every text chunk read.
void ChunkHeader(png_structp png, TReadState& s, std::uint8_t* out) {
  for (;;) {
    const std::uint64_t start = s.Offset;
    if (s.Size - start < 12) {
      std::snprintf(s.Sink.Message, sizeof s.Sink.Message, "the file ends after chunk %s, without its end chunk",
                    s.Chunk[0] ? s.Chunk : "(none)");
      Refuse(png, s, TPngError::Truncated);
    }
    TakeAll(png, s, out, 8);
    for (int i = 0; i < 4; ++i) {
      const char c = static_cast<char>(out[4 + i]);
      s.Chunk[i] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : '?';
    }
    const std::uint32_t length = BigEndian32(out);
    if (length > PNG_UINT_31_MAX) return;  // libpng refuses it
    if (std::uint64_t{length} + 12 > s.Size - start) {
      std::snprintf(s.Sink.Message, sizeof s.Sink.Message, "chunk %s claims %u bytes, the file holds %llu more",
                    s.Chunk, length, static_cast<unsigned long long>(s.Size - start - 12));
      Refuse(png, s, TPngError::Truncated);
    }
    s.NextChunk = start + 12 + length;
    if (!s.Pixels && std::memcmp(out + 4, "IDAT", 4) == 0) {
      s.SawImageData = true;
      if (s.File && fseeko(s.File, static_cast<off_t>(length) + 4, SEEK_CUR) != 0) {
        std::snprintf(s.Sink.Message, sizeof s.Sink.Message, "%s", std::strerror(errno));
        Refuse(png, s, TPngError::CannotOpen);
      }
      s.Offset = s.NextChunk;
      continue;
    }
    if (!s.Pixels && std::memcmp(out + 4, "IEND", 4) == 0) {
      if (!s.SawImageData) {
        std::snprintf(s.Sink.Message, sizeof s.Sink.Message, "no image data");
        Refuse(png, s, TPngError::Corrupt);
      }
      std::memcpy(out, "\0\0\0\0IDAT", 8);
      return;
    }
    // The text kept so far bounds what the next text may take: once it is
    // all used, libpng skips the text chunks that follow; until then a
    // compressed one inflates to at most what is left (beyond that libpng
    // drops it). Any chunk within the file may be as long as it is.
    CountTexts(png, s);
    const std::uint64_t left = s.TextBytes < kMaxPngTextBytes ? kMaxPngTextBytes - s.TextBytes : 0;
    // A text chunk larger than the room left cannot be kept: it is passed
    // over unread, and the texts after it still have the room. Texts that
    // libpng holds beyond the bound (a compressed one that inflated past
    // it) are bounded too: past twice the bound no text is read.
    const bool text = std::memcmp(out + 4, "tEXt", 4) == 0 || std::memcmp(out + 4, "zTXt", 4) == 0 ||
                      std::memcmp(out + 4, "iTXt", 4) == 0;
    if (text && length > left + 1) {
      if (s.File && fseeko(s.File, static_cast<off_t>(length) + 4, SEEK_CUR) != 0) {
        std::snprintf(s.Sink.Message, sizeof s.Sink.Message, "%s", std::strerror(errno));
        Refuse(png, s, TPngError::CannotOpen);
      }
      s.Offset = s.NextChunk;
      continue;
    }
    if (left == 0 || s.HeldBytes >= 2 * kMaxPngTextBytes) png_set_chunk_cache_max(png, 1);
    png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(std::uint64_t{length} + left + 64));
    return;
  }
}

void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
  auto& s = *static_cast<TReadState*>(png_get_io_ptr(png));
  if (s.Offset == s.NextChunk && length == 8)
    ChunkHeader(png, s, out);
  else
    TakeAll(png, s, out, length);
}

// The texts of one info structure, in order, while they fit in room.
void CollectTexts(png_structp png, png_infop info, std::vector<TPngText>& texts, std::uint64_t& room) {
  png_textp text = nullptr;
  int count = 0;
  if (png_get_text(png, info, &text, &count) <= 0) return;
  for (int i = 0; i < count; ++i) {
    if (!text[i].key || !text[i].text) continue;
    const std::size_t length = text[i].compression > 0 ? text[i].itxt_length : text[i].text_length;
    const std::uint64_t size = std::strlen(text[i].key) + length;
    if (size > room) continue;
    room -= size;
    texts.push_back({text[i].key, std::string(text[i].text, length)});
  }
}

// The reading itself; the libpng structures belong to the caller.
void ReadInto(png_structp png, png_infop info, png_infop end, TReadState& s, const TPngReadOptions& options,
              TPngReadResult& result, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) {
    result.Error = s.Sink.Error != TPngError::None ? s.Sink.Error
                   : s.Sink.OutOfMemory            ? TPngError::NoMemory
                                                   : TPngError::Corrupt;
    result.Detail = s.Sink.Message;
    return;
  }
  png_set_read_fn(png, &s, ReadBytes);
  png_set_sig_bytes(png, static_cast<int>(kSignature));
  png_set_benign_errors(png, 1);
  // Any size libpng can read; what the pixels need is checked below.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_chunk_cache_max(png, kMaxTextChunks);
  png_set_chunk_malloc_max(png, kMaxPngTextBytes);  // set again for each chunk
  // Of the ancillary chunks only the texts are read; the rest (colour
  // profiles, palettes' histograms, ...) are checked and skipped.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  static constexpr png_byte kTexts[] = "tEXt\0zTXt\0iTXt";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kTexts, 3);
  s.Filling = info;
  png_read_info(png, info);
  if (s.Pixels) {
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const std::uint64_t pixels = std::uint64_t{width} * height;
    const bool alpha =
        (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const std::uint64_t channels = alpha ? 4 : 3;
    // The picture, libpng's two rows of at most 8 bytes a pixel, the row
    // pointers and the texts: refused before any of it is taken.
    const std::uint64_t allowed =
        options.MaxMemory ? options.MaxMemory : std::max(kPngMemoryFloor, kPngMemoryPerFileByte * s.Size);
    if (pixels > kMaxPngPixels) {
      std::snprintf(s.Sink.Message, sizeof s.Sink.Message, "%u x %u pixels, more than %llu", width, height,
                    static_cast<unsigned long long>(kMaxPngPixels));
      Refuse(png, s, TPngError::TooLarge);
    }
    const std::uint64_t need =
        pixels * channels + 16 * std::uint64_t{width} + 8 * std::uint64_t{height} + kMaxPngTextBytes;
    if (need > allowed) {
      std::snprintf(s.Sink.Message, sizeof s.Sink.Message,
                    "%u x %u pixels need %llu MiB, a file of %llu bytes may take %llu MiB", width, height,
                    static_cast<unsigned long long>((need + (1u << 20) - 1) >> 20),
                    static_cast<unsigned long long>(s.Size), static_cast<unsigned long long>(allowed >> 20));
      Refuse(png, s, TPngError::TooLarge);
    }
    // 8-bit RGB, or RGBA when the file has alpha or a transparent colour.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != channels || png_get_bit_depth(png, info) != 8)
      png_error(png, "unsupported pixel format");
    TOstrelImage& image = result.Image;
    image.Width = static_cast<int>(width);
    image.Height = static_cast<int>(height);
    image.Channels = static_cast<int>(channels);
    image.Pixels.resize(pixels * channels);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.Pixel(0, static_cast<int>(y));
    png_read_image(png, rows.data());
    s.Filling = end;
    s.Counted = 0;
    png_read_end(png, end);
  }
  std::uint64_t room = kMaxPngTextBytes;
  CollectTexts(png, info, result.Texts, room);
  CollectTexts(png, end, result.Texts, room);
}

TPngReadResult ReadFrom(TReadState& s, const TPngReadOptions& options) {
  TPngReadResult result;
  std::uint8_t signature[kSignature] = {};
  const std::size_t got = Take(s, signature, kSignature);
  if (s.ReadFailed) return {TPngError::CannotOpen, SystemError(errno), {}, {}};
  if (got < kSignature || png_sig_cmp(signature, 0, kSignature) != 0) {
    result.Error =
        got > 0 && got < kSignature && png_sig_cmp(signature, 0, got) == 0 ? TPngError::Truncated : TPngError::NotPng;
    return result;
  }
  s.Pixels = options.Pixels;
  png_structp png =
      png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &s.Sink, OnError, OnWarning, &s.Sink, Allocate, Free);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  png_infop end = png ? png_create_info_struct(png) : nullptr;
  if (png && info && end) {
    std::vector<png_bytep> rows;
    try {
      ReadInto(png, info, end, s, options, result, rows);
    } catch (const std::bad_alloc&) {
      result.Error = TPngError::NoMemory;
    }
  } else {
    result.Error = TPngError::NoMemory;
  }
  png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, end ? &end : nullptr);
  if (!result.Ok()) {
    result.Image = {};
    result.Texts = {};
  }
  return result;
}

// What libpng's write callback shares with the function that set the jump.
struct TWriteState {
  TSink Sink;
  std::FILE* File = nullptr;
  int Errno = 0;           // why the system's write failed
  bool RowFailed = false;  // the rows' source gave none
};

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
  auto& s = *static_cast<TWriteState*>(png_get_io_ptr(png));
  errno = 0;
  if (std::fwrite(data, 1, length, s.File) == length) return;
  s.Errno = errno != 0 ? errno : EIO;
  png_error(png, "write failed");
}

void FlushBytes(png_structp) {}  // the file is flushed and synced once written

// Writes the PNG stream up to the image data (signature, header, texts),
// and with libpng's own filter choice the rest too; false on failure.
bool WriteInto(png_structp png, png_infop info, TWriteState& s, const TPngRows& rows, std::vector<png_text>& texts,
               const TPngEncoding& encoding) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &s, WriteBytes, FlushBytes);
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_IHDR(png, info, static_cast<png_uint_32>(rows.Width), static_cast<png_uint_32>(rows.Height), 8,
               rows.Channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
  png_write_info(png, info);
  if (encoding.Filter >= 0) return true;  // the image data is ours (WriteImageData)
  if (encoding.Level >= 0) png_set_compression_level(png, encoding.Level);
  if (encoding.Strategy >= 0) png_set_compression_strategy(png, encoding.Strategy);
  for (int y = 0; y < rows.Height; ++y) {
    const std::uint8_t* row = rows.Row(y);
    if (!row) {
      s.RowFailed = true;
      return false;
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

// --- The image data, band by band ------------------------------------------------

// A band's pixels: about this many bytes, whole rows.
constexpr std::size_t kBandBytes = std::size_t{2} << 20;

int BandRows(int width, int channels) {
  const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  return static_cast<int>(std::max<std::size_t>(1, kBandBytes / row));
}

std::uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// A band of rows, copied from the source with the row above it (zeros
// above the first), and its compressed stream once done.
struct TBand {
  int Rows = 0;
  bool Last = false;
  std::vector<std::uint8_t> Pixels;  // (Rows + 1) rows: the one above, then the band's
  std::vector<std::uint8_t> Stream;  // raw deflate, ending on a byte boundary
  uLong Adler = 1;                   // of the filtered bytes
  uLong FilteredBytes = 0;
  bool Failed = false;
};

// Filters and compresses one band: a deflate stream of its own, so that
// bands can be compressed at once and their streams joined (the last ends
// the stream; the others end with an empty stored block, on a byte).
void CompressBand(TBand& band, std::size_t rowBytes, int channels, const TPngEncoding& encoding) {
  const std::size_t filteredRow = rowBytes + 1;
  std::vector<std::uint8_t> filtered(filteredRow * static_cast<std::size_t>(band.Rows));
  for (int y = 0; y < band.Rows; ++y) {
    const std::uint8_t* above = band.Pixels.data() + static_cast<std::size_t>(y) * rowBytes;
    const std::uint8_t* row = above + rowBytes;
    std::uint8_t* out = filtered.data() + static_cast<std::size_t>(y) * filteredRow;
    *out++ = static_cast<std::uint8_t>(encoding.Filter);
    const std::size_t c = static_cast<std::size_t>(channels);
    switch (encoding.Filter) {
      case 1:
        for (std::size_t i = 0; i < rowBytes; ++i)
          out[i] = static_cast<std::uint8_t>(row[i] - (i >= c ? row[i - c] : 0));
        break;
      case 2:
        for (std::size_t i = 0; i < rowBytes; ++i) out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
        break;
      case 4:
        for (std::size_t i = 0; i < rowBytes; ++i)
          out[i] =
              static_cast<std::uint8_t>(row[i] - Paeth(i >= c ? row[i - c] : 0, above[i], i >= c ? above[i - c] : 0));
        break;
      default: std::memcpy(out, row, rowBytes); break;
    }
  }
  band.Pixels = {};
  band.FilteredBytes = static_cast<uLong>(filtered.size());
  band.Adler = adler32(adler32(0, nullptr, 0), filtered.data(), static_cast<uInt>(filtered.size()));
  z_stream z{};
  if (deflateInit2(&z, encoding.Level, Z_DEFLATED, -15, 8, encoding.Strategy) != Z_OK) {
    band.Failed = true;
    return;
  }
  band.Stream.resize(deflateBound(&z, static_cast<uLong>(filtered.size())) + 16);
  z.next_in = filtered.data();
  z.avail_in = static_cast<uInt>(filtered.size());
  z.next_out = band.Stream.data();
  z.avail_out = static_cast<uInt>(band.Stream.size());
  const int status = deflate(&z, band.Last ? Z_FINISH : Z_SYNC_FLUSH);
  band.Failed = band.Last ? status != Z_STREAM_END : status != Z_OK || z.avail_in != 0;
  band.Stream.resize(band.Stream.size() - z.avail_out);
  deflateEnd(&z);
}

void PutBigEndian32(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 24);
  out[1] = static_cast<std::uint8_t>(value >> 16);
  out[2] = static_cast<std::uint8_t>(value >> 8);
  out[3] = static_cast<std::uint8_t>(value);
}

// Writes a chunk; false, with the system's reason in s, when it fails.
bool WriteChunk(TWriteState& s, const char* type, const std::uint8_t* data, std::size_t length) {
  std::uint8_t head[8];
  PutBigEndian32(head, static_cast<std::uint32_t>(length));
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32(crc32(0, nullptr, 0), head + 4, 4);
  if (length > 0) crc = crc32(crc, data, static_cast<uInt>(length));
  std::uint8_t tail[4];
  PutBigEndian32(tail, static_cast<std::uint32_t>(crc));
  errno = 0;
  if (std::fwrite(head, 1, 8, s.File) == 8 && (length == 0 || std::fwrite(data, 1, length, s.File) == length) &&
      std::fwrite(tail, 1, 4, s.File) == 4)
    return true;
  s.Errno = errno != 0 ? errno : EIO;
  return false;
}

// The image data and the end chunk: the rows taken from the top on this
// thread, the bands filtered and compressed on up to threads at once, each
// band's stream written as an image data chunk as soon as those before it
// are. False on failure (s says why).
bool WriteImageData(TWriteState& s, const TPngRows& rows, const TPngEncoding& encoding) {
  const std::size_t rowBytes = static_cast<std::size_t>(rows.Width) * static_cast<std::size_t>(rows.Channels);
  const int bandRows = BandRows(rows.Width, rows.Channels);
  const int bands = (rows.Height + bandRows - 1) / bandRows;
  const int threads = std::clamp(encoding.Threads > 0 ? encoding.Threads : UsableCores(), 1, bands);
  // The zlib header: a 32 KiB window, no dictionary.
  static constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};
  std::vector<std::uint8_t> previous(rowBytes, 0);
  std::deque<std::pair<std::unique_ptr<TBand>, std::future<void>>> pending;
  uLong adler = adler32(0, nullptr, 0);
  bool first = true, ok = true;
  // Writes the oldest band once it is compressed.
  const auto writeOldest = [&] {
    auto [band, done] = std::move(pending.front());
    pending.pop_front();
    if (done.valid()) done.get();  // rethrows what the band threw
    if (!ok) return;
    if (band->Failed) {
      std::snprintf(s.Sink.Message, sizeof s.Sink.Message, "compression failed");
      ok = false;
      return;
    }
    adler = adler32_combine(adler, band->Adler, static_cast<z_off_t>(band->FilteredBytes));
    if (first) {
      band->Stream.insert(band->Stream.begin(), kZlibHeader, kZlibHeader + 2);
      first = false;
    }
    if (band->Last) {
      std::uint8_t check[4];
      PutBigEndian32(check, static_cast<std::uint32_t>(adler));
      band->Stream.insert(band->Stream.end(), check, check + 4);
    }
    ok = WriteChunk(s, "IDAT", band->Stream.data(), band->Stream.size());
  };
  struct TDrain {  // the threads never outlive what they use
    decltype(pending)& Pending;
    ~TDrain() {
      for (auto& entry : Pending)
        if (entry.second.valid()) entry.second.wait();
    }
  } drain{pending};
  for (int b = 0; b < bands && ok; ++b) {
    auto band = std::make_unique<TBand>();
    const int top = b * bandRows;
    band->Rows = std::min(bandRows, rows.Height - top);
    band->Last = b == bands - 1;
    band->Pixels.resize(rowBytes * static_cast<std::size_t>(band->Rows + 1));
    std::memcpy(band->Pixels.data(), previous.data(), rowBytes);
    for (int y = 0; y < band->Rows; ++y) {
      const std::uint8_t* row = rows.Row(top + y);
      if (!row) {
        s.RowFailed = true;
        return false;
      }
      std::memcpy(band->Pixels.data() + rowBytes * static_cast<std::size_t>(y + 1), row, rowBytes);
    }
    std::memcpy(previous.data(), band->Pixels.data() + rowBytes * static_cast<std::size_t>(band->Rows), rowBytes);
    TBand* const raw = band.get();
    if (threads == 1) {
      CompressBand(*raw, rowBytes, rows.Channels, encoding);
      pending.emplace_back(std::move(band), std::future<void>());
    } else {
      pending.emplace_back(std::move(band), std::async(std::launch::async, [raw, rowBytes, &rows, &encoding] {
                             CompressBand(*raw, rowBytes, rows.Channels, encoding);
                           }));
    }
    while (!pending.empty() && (static_cast<int>(pending.size()) > threads ||
                                (pending.front().second.valid() && pending.front().second.wait_for(std::chrono::seconds(
                                                                       0)) == std::future_status::ready)))
      writeOldest();
  }
  while (!pending.empty()) writeOldest();
  return ok && WriteChunk(s, "IEND", nullptr, 0);
}

// The folder's entry of a file just moved into it, made durable.
void SyncFolder(const std::string& path) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // best effort: the file is in place whatever this says
  close(fd);
}

// What a picture may be written to at Path: nothing yet, or a plain file,
// or a symbolic link to one (Target is then the file it leads to). Anything
// else is refused with its reason (Polish).
TPngWriteResult WritableTarget(const std::string& Path, bool Replace, std::string& Target) {
  Target = Path;
  struct stat at {};
  if (lstat(Path.c_str(), &at) != 0) return {};  // nothing there (or no folder: the write says why)
  if (S_ISLNK(at.st_mode)) {
    if (!Replace) return {TPngError::Exists, SystemError(EEXIST)};
    char* resolved = realpath(Path.c_str(), nullptr);
    if (!resolved) {
      const int error = errno;
      if (error == ENOENT) return {TPngError::CannotWrite, "dowiązanie symboliczne prowadzi do pliku, którego nie ma"};
      return {TPngError::CannotWrite, SystemError(error)};
    }
    Target = resolved;
    std::free(resolved);
    if (stat(Target.c_str(), &at) != 0) return {TPngError::CannotWrite, SystemError(errno)};
  }
  if (S_ISREG(at.st_mode)) return {};
  const char* what = S_ISDIR(at.st_mode)                          ? "folder"
                     : S_ISFIFO(at.st_mode)                       ? "kolejka FIFO"
                     : S_ISSOCK(at.st_mode)                       ? "gniazdo"
                     : S_ISCHR(at.st_mode) || S_ISBLK(at.st_mode) ? "urządzenie"
                                                                  : "coś innego";
  return {TPngError::CannotWrite, std::string("to nie jest zwykły plik, lecz ") + what};
}

// Moves the finished temporary file to its name.
TPngWriteResult Publish(const std::string& temporary, const std::string& path, bool replace) {
  TPngWriteResult result;
  if (replace) {
    if (std::rename(temporary.c_str(), path.c_str()) == 0) return result;
    result = {TPngError::CannotWrite, SystemError(errno)};
  } else if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    return result;
  } else if (errno == EEXIST) {
    result = {TPngError::Exists, SystemError(EEXIST)};
  } else if (errno != EINVAL && errno != ENOSYS) {
    result = {TPngError::CannotWrite, SystemError(errno)};
  } else if (link(temporary.c_str(), path.c_str()) == 0) {
    // A file system without the exclusive rename: a hard link never
    // replaces a file either.
    unlink(temporary.c_str());
    return result;
  } else {
    result = {errno == EEXIST ? TPngError::Exists : TPngError::CannotWrite, SystemError(errno)};
  }
  unlink(temporary.c_str());
  return result;
}

}  // namespace

// The folder part of a path, for the temporary file beside it.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new hidden file of a short name in the folder, whatever the length of
// the target's name. Made by open with 0666, so that the kernel gives it
// the permissions of any new file there (the umask, a default ACL).
int CreateTemporary(const std::string& folder, std::string& path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint8_t random[6];
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
      const std::uint64_t mixed = (static_cast<std::uint64_t>(std::time(nullptr)) << 20) ^
                                  (static_cast<std::uint64_t>(getpid()) << 8) ^ ++counter;
      for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<std::uint8_t>(mixed >> (8 * i));
    }
    path = folder + "/.ostrel-";
    for (std::uint8_t byte : random) path += kLetters[byte % (sizeof kLetters - 1)];
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      // Held until the file is closed: the sign that a writer lives.
      flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

TPngReadResult ReadPng(const std::uint8_t* Data, std::size_t Size, const TPngReadOptions& Options) {
  TReadState state;
  static constexpr std::uint8_t kNothing = 0;
  state.Data = Data ? Data : &kNothing;
  state.Size = Data ? Size : 0;
  try {
    return ReadFrom(state, Options);
  } catch (const std::bad_alloc&) {
    return {TPngError::NoMemory, {}, {}, {}};
  }
}

TPngReadResult ReadPngFile(const std::string& Path, const TPngReadOptions& Options) {
  TPngReadResult result;
  try {
    // Never waits: a pipe or a device is refused without being read.
    const int fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {TPngError::CannotOpen, SystemError(errno), {}, {}};
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      const int error = errno;
      const bool folder = S_ISDIR(info.st_mode);
      close(fd);
      if (info.st_mode == 0) return {TPngError::CannotOpen, SystemError(error), {}, {}};
      return {TPngError::CannotOpen, folder ? SystemError(EISDIR) : "not a regular file", {}, {}};
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
      const int error = errno;
      close(fd);
      return {TPngError::CannotOpen, SystemError(error), {}, {}};
    }
    TReadState state;
    state.File = file;
    state.Size = static_cast<std::uint64_t>(info.st_size);
    try {
      result = ReadFrom(state, Options);
    } catch (const std::bad_alloc&) {
      result = {TPngError::NoMemory, {}, {}, {}};
    }
    std::fclose(file);
  } catch (const std::bad_alloc&) {
    result = {TPngError::NoMemory, {}, {}, {}};
  }
  return result;
}

const std::string* FindPngText(const TPngReadResult& Png, const std::string& Key) {
  for (const TPngText& text : Png.Texts)
    if (text.Key == Key) return &text.Value;
  return nullptr;
}

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
}

void RemoveStaleTemporaries(const std::string& Folder) {
  // A file no writer has touched for this long, and none holds.
  constexpr std::time_t kStaleSeconds = 5;
  DIR* dir = opendir(Folder.c_str());
  if (!dir) return;
  const int folder = dirfd(dir);
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() != 14 || name.substr(0, 8) != ".ostrel-" ||
        name.substr(8).find_first_not_of(kLetters) != std::string_view::npos)
      continue;
    const int fd = openat(folder, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime + kStaleSeconds <= std::time(nullptr) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Still the same file under that name: then it is removed.
      struct stat now {};
      if (fstatat(folder, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == info.st_ino &&
          now.st_dev == info.st_dev)
        unlinkat(folder, entry->d_name, 0);
    }
    close(fd);
  }
  closedir(dir);
}

namespace {
// Each folder's stale temporary files are looked for once a process.
void RemoveStaleTemporariesOnce(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> seen;
  {
    const std::lock_guard lock(mutex);
    if (!seen.insert(folder).second) return;
  }
  RemoveStaleTemporaries(folder);
}
}  // namespace

TPngWriteResult WritePngRows(const std::string& Path, const TPngRows& Rows, const std::vector<TPngText>& Texts,
                             bool Replace, const TPngEncoding& Encoding) {
  if (Rows.Width <= 0 || Rows.Height <= 0 || (Rows.Channels != 3 && Rows.Channels != 4) || !Rows.Row)
    return {TPngError::CannotWrite, "no picture to write"};
  std::vector<png_text> texts(Texts.size());
  for (std::size_t i = 0; i < Texts.size(); ++i) {
    texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[i].key = const_cast<char*>(Texts[i].Key.c_str());
    texts[i].text = const_cast<char*>(Texts[i].Value.c_str());
    texts[i].text_length = Texts[i].Value.size();
  }

  // Only a plain file is replaced: through a symbolic link, the file it
  // names (the link stays).
  std::string target;
  if (TPngWriteResult refused = WritableTarget(Path, Replace, target); !refused.Ok()) return refused;

  // Hidden, beside the target: the move into place stays on one file system.
  std::string temporary;
  RemoveStaleTemporariesOnce(FolderOf(target));
  const int fd = CreateTemporary(FolderOf(target), temporary);
  if (fd < 0) return {TPngError::CannotWrite, SystemError(errno)};
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    return {TPngError::CannotWrite, SystemError(error)};
  }

  TWriteState state;
  state.File = file;
  png_structp png =
      png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &state.Sink, OnError, OnWarning, &state.Sink, Allocate, Free);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = false;
  const char* thrown = nullptr;
  try {
    written = png && info && WriteInto(png, info, state, Rows, texts, Encoding) &&
              (Encoding.Filter < 0 || WriteImageData(state, Rows, Encoding));
  } catch (const std::bad_alloc&) {
    thrown = "out of memory";
  } catch (...) {
    thrown = "the picture's rows could not be made";
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);

  // A full disk shows at the latest when the data reaches it.
  int error = state.Errno;
  if (written && (std::fflush(file) != 0 || fsync(fileno(file)) != 0)) {
    written = false;
    error = errno;
  }
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    unlink(temporary.c_str());
    if (error != 0) return {TPngError::CannotWrite, SystemError(error)};
    if (state.RowFailed) return {TPngError::CannotWrite, Rows.Failure};
    if (thrown) return {TPngError::CannotWrite, thrown};
    if (!png || !info || state.Sink.OutOfMemory) return {TPngError::CannotWrite, "out of memory"};
    return {TPngError::CannotWrite, state.Sink.Message[0] ? state.Sink.Message : "write error"};
  }
  TPngWriteResult result = Publish(temporary, target, Replace);
  if (result.Ok()) SyncFolder(target);
  return result;
}

TPngWriteResult WritePngFile(const std::string& Path, const TOstrelImage& Image, const std::vector<TPngText>& Texts,
                             bool Replace, const TPngEncoding& Encoding) {
  if (Image.Empty() || (Image.Channels != 3 && Image.Channels != 4) ||
      Image.Pixels.size() != static_cast<std::size_t>(Image.Width) * static_cast<std::size_t>(Image.Height) *
                                 static_cast<std::size_t>(Image.Channels))
    return {TPngError::CannotWrite, "no picture to write"};
  TPngRows rows;
  rows.Width = Image.Width;
  rows.Height = Image.Height;
  rows.Channels = Image.Channels;
  rows.Row = [&Image](int y) { return Image.Pixel(0, y); };
  return WritePngRows(Path, rows, Texts, Replace, Encoding);
}
