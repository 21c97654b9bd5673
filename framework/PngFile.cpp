// PNG files through libpng's sequential reader and writer. libpng reports
// errors by longjmp: the functions that call setjmp keep no C++ object with
// a destructor of their own, so the jump skips nothing that must run.
#include "PngFile.h"

#include <png.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// What libpng's callbacks share with the function that set the jump.
struct TPngState {
  const std::uint8_t* Data = nullptr;
  std::size_t Size = 0;
  std::size_t Offset = 0;
  bool Truncated = false;
  char Message[160] = {};
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* state = static_cast<TPngState*>(png_get_error_ptr(png));
  if (state && !state->Truncated) std::snprintf(state->Message, sizeof state->Message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // warnings change nothing we read

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<TPngState*>(png_get_io_ptr(png));
  if (length > state->Size - state->Offset) {
    state->Truncated = true;
    png_error(png, "unexpected end of file");
  }
  std::memcpy(out, state->Data + state->Offset, length);
  state->Offset += length;
}

void CollectTexts(png_structp png, png_infop info, std::vector<TPngText>& texts) {
  png_textp text = nullptr;
  int count = 0;
  if (png_get_text(png, info, &text, &count) <= 0) return;
  for (int i = 0; i < count; ++i) {
    if (!text[i].key) continue;
    texts.push_back({text[i].key, text[i].text ? std::string(text[i].text, text[i].text_length) : std::string()});
  }
}

// Deflate gives at most about 1032 bytes for one byte of input: a file too
// short to hold the image it announces is refused before the memory for
// that image is taken.
constexpr std::uint64_t kMaxInflation = 1100;
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;
constexpr png_uint_32 kMaxChunks = 1000;

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Walks the chunks before libpng sees them: libpng takes the memory a
// chunk claims before it reads the chunk, so a chunk that claims more than
// the file holds (or, ancillary, more than we ever store) is refused here.
TPngError CheckChunks(const std::uint8_t* data, std::size_t size, std::size_t offset) {
  while (offset < size) {
    if (size - offset < 12) return TPngError::Truncated;
    const std::uint32_t length = BigEndian32(data + offset);
    if (length > 0x7FFFFFFFu) return TPngError::Corrupt;
    if (length > size - offset - 12) return TPngError::Truncated;
    const bool critical = (data[offset + 4] & 0x20) == 0;
    if (!critical && length > kMaxChunkBytes) return TPngError::TooLarge;
    if (std::memcmp(data + offset + 4, "IEND", 4) == 0) return TPngError::None;
    offset += 12 + std::size_t{length};
  }
  return TPngError::Truncated;  // no end chunk
}

// The reading itself; the libpng structures belong to the caller.
void ReadInto(png_structp png, png_infop info, png_infop end, TPngState& state, TPngReadResult& result,
              std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) {
    result.Error = state.Truncated ? TPngError::Truncated : TPngError::Corrupt;
    result.Detail = state.Message;
    return;
  }
  png_set_read_fn(png, &state, ReadFromMemory);
  png_set_user_limits(png, 0x7FFFFFFFu, 0x7FFFFFFFu);  // our own limit follows
  // An ancillary chunk is read whole into memory: one that claims more than
  // any text we store, or a flood of them, is refused before it is taken.
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_chunk_cache_max(png, kMaxChunks);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (pixels > kMaxPngPixels) {
    result.Error = TPngError::TooLarge;
    result.Detail = std::to_string(width) + "x" + std::to_string(height);
    return;
  }
  // 8-bit RGB, or RGBA when the file has alpha or a transparent colour.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  if (channels != 3 && channels != 4) png_error(png, "unsupported pixel format");
  if (pixels * static_cast<std::uint64_t>(channels) > state.Size * kMaxInflation) {
    state.Truncated = true;
    png_error(png, "file too short for its image");
  }
  TOstrelImage& image = result.Image;
  image.Width = static_cast<int>(width);
  image.Height = static_cast<int>(height);
  image.Channels = channels;
  image.Pixels.resize(pixels * static_cast<std::uint64_t>(channels));
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.Pixel(0, static_cast<int>(y));
  png_read_image(png, rows.data());
  png_read_end(png, end);
  CollectTexts(png, info, result.Texts);
  CollectTexts(png, end, result.Texts);
}

std::string SystemError(int error) { return std::strerror(error); }

// The folder part of a path, for the temporary file beside it.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes the PNG stream to an open file; false with a reason on failure.
bool WriteInto(png_structp png, png_infop info, std::FILE* file, const TOstrelImage& image,
               std::vector<png_text>& texts, std::vector<png_bytep>& rows, TPngState& state) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width), static_cast<png_uint_32>(image.Height), 8,
               image.Channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  (void)state;
  return true;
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

// Creates the hidden temporary file beside Path (the move into place stays
// on one file system) with a picture's usual permissions.
TPngWriteResult OpenTemporary(const std::string& Path, std::string& temporary, std::FILE*& file) {
  std::string base = Path.substr(Path.find_last_of('/') + 1);
  temporary = FolderOf(Path) + "/." + base + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return {TPngError::CannotWrite, SystemError(errno)};
  // mkstemp makes the file private; a picture gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  file = fdopen(fd, "wb");
  if (!file) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    return {TPngError::CannotWrite, SystemError(error)};
  }
  return {};
}

// Flushes and closes the temporary file; when all was written, moves it to
// Path, else removes it.
TPngWriteResult CloseAndPublish(std::FILE* file, bool written, const std::string& temporary, const std::string& path,
                                bool replace, const char* pngMessage) {
  // A full disk shows at the latest when the data reaches it.
  errno = 0;
  written = written && std::fflush(file) == 0 && !std::ferror(file) && fsync(fileno(file)) == 0;
  int error = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    unlink(temporary.c_str());
    std::string detail = error != 0 ? SystemError(error) : std::string(pngMessage ? pngMessage : "");
    if (detail.empty()) detail = "write error";
    return {TPngError::CannotWrite, detail};
  }
  return Publish(temporary, path, replace);
}

}  // namespace

TPngReadResult ReadPng(const std::uint8_t* Data, std::size_t Size) {
  TPngReadResult result;
  constexpr std::size_t kSignature = 8;
  if (!Data || Size < kSignature || png_sig_cmp(Data, 0, kSignature) != 0) {
    result.Error = Data && Size > 0 && Size < kSignature && png_sig_cmp(Data, 0, Size) == 0 ? TPngError::Truncated
                                                                                            : TPngError::NotPng;
    return result;
  }
  result.Error = CheckChunks(Data, Size, kSignature);
  if (!result.Ok()) return result;
  TPngState state;
  state.Data = Data;
  state.Size = Size;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  png_infop end = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || !end) {
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, end ? &end : nullptr);
    result.Error = TPngError::Corrupt;
    result.Detail = "out of memory";
    return result;
  }
  std::vector<png_bytep> rows;
  ReadInto(png, info, end, state, result, rows);
  png_destroy_read_struct(&png, &info, &end);
  if (!result.Ok()) {
    result.Image = {};
    result.Texts.clear();
  }
  return result;
}

TPngReadResult ReadPngFile(const std::string& Path) {
  TPngReadResult result;
  const auto fail = [&result](TPngError error, std::string detail) {
    result.Error = error;
    result.Detail = std::move(detail);
    return result;
  };
  const int fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(TPngError::CannotOpen, SystemError(errno));
  std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* f) {
    close(*f);
    delete f;
  });
  struct stat info {};
  if (fstat(fd, &info) != 0) return fail(TPngError::CannotOpen, SystemError(errno));
  if (!S_ISREG(info.st_mode)) return fail(TPngError::CannotOpen, SystemError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL));
  // The largest picture, uncompressed, plus room for its chunks.
  constexpr std::uint64_t kMaxFileSize = kMaxPngPixels * 4 + (std::uint64_t{1} << 24);
  if (static_cast<std::uint64_t>(info.st_size) > kMaxFileSize) return fail(TPngError::TooLarge, "");
  std::vector<std::uint8_t> data(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = read(fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(TPngError::CannotOpen, SystemError(errno));
    if (n == 0) break;  // shrank while being read
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  return ReadPng(data.data(), data.size());
}

const std::string* FindPngText(const TPngReadResult& Png, const std::string& Key) {
  for (const TPngText& text : Png.Texts)
    if (text.Key == Key) return &text.Value;
  return nullptr;
}

TPngWriteResult WritePngFile(const std::string& Path, const TOstrelImage& Image, const std::vector<TPngText>& Texts,
                             bool Replace) {
  if (Image.Empty() || (Image.Channels != 3 && Image.Channels != 4) ||
      Image.Pixels.size() != static_cast<std::size_t>(Image.Width) * static_cast<std::size_t>(Image.Height) *
                                 static_cast<std::size_t>(Image.Channels))
    return {TPngError::CannotWrite, "no picture to write"};

  std::string temporary;
  std::FILE* file = nullptr;
  if (TPngWriteResult opened = OpenTemporary(Path, temporary, file); !opened.Ok()) return opened;

  std::vector<png_text> texts(Texts.size());
  for (std::size_t i = 0; i < Texts.size(); ++i) {
    texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[i].key = const_cast<char*>(Texts[i].Key.c_str());
    texts[i].text = const_cast<char*>(Texts[i].Value.c_str());
    texts[i].text_length = Texts[i].Value.size();
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(Image.Height));
  for (int y = 0; y < Image.Height; ++y) rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(Image.Pixel(0, y));

  TPngState state;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = png && info && WriteInto(png, info, file, Image, texts, rows, state);
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);

  return CloseAndPublish(file, written, temporary, Path, Replace, state.Message);
}

// --- Band by band ---------------------------------------------------------------

struct TPngStripWriter::TImpl {
  std::string Path, Temporary;
  bool Replace = false;
  std::FILE* File = nullptr;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  TPngState State;
  std::size_t RowBytes = 0;
  int Height = 0, RowsWritten = 0;
  bool Failed = false;
  int Error = 0;  // the system's reason for the failure, when it gave one
  std::vector<png_text> Texts;
  std::vector<TPngText> TextValues;

  void Abandon() {
    if (Png) png_destroy_write_struct(&Png, Info ? &Info : nullptr);
    Png = nullptr;
    Info = nullptr;
    if (File) {
      std::fclose(File);
      File = nullptr;
      unlink(Temporary.c_str());
    }
  }
};

namespace {

bool StartStream(png_structp png, png_infop info, std::FILE* file, int width, int height, int channels,
                 std::vector<png_text>& texts) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
  png_write_info(png, info);
  return true;
}

bool StreamRows(png_structp png, const std::uint8_t* pixels, int count, std::size_t rowBytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int y = 0; y < count; ++y)
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * rowBytes));
  return true;
}

bool EndStream(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, info);
  return true;
}

}  // namespace

TPngStripWriter::TPngStripWriter() : F(std::make_unique<TImpl>()) {}

TPngStripWriter::~TPngStripWriter() { F->Abandon(); }

TPngWriteResult TPngStripWriter::Begin(const std::string& Path, int Width, int Height, int Channels,
                                       const std::vector<TPngText>& Texts, bool Replace) {
  F->Abandon();
  F->Failed = true;
  if (Width <= 0 || Height <= 0 || (Channels != 3 && Channels != 4))
    return {TPngError::CannotWrite, "no picture to write"};
  F->Path = Path;
  F->Replace = Replace;
  F->Height = Height;
  F->RowsWritten = 0;
  F->Error = 0;
  F->RowBytes = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Channels);
  F->State = {};
  if (TPngWriteResult opened = OpenTemporary(Path, F->Temporary, F->File); !opened.Ok()) return opened;
  F->TextValues = Texts;
  F->Texts.assign(Texts.size(), png_text{});
  for (std::size_t i = 0; i < Texts.size(); ++i) {
    F->Texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
    F->Texts[i].key = F->TextValues[i].Key.data();
    F->Texts[i].text = F->TextValues[i].Value.data();
    F->Texts[i].text_length = F->TextValues[i].Value.size();
  }
  F->Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &F->State, OnError, OnWarning);
  F->Info = F->Png ? png_create_info_struct(F->Png) : nullptr;
  if (!F->Png || !F->Info || !StartStream(F->Png, F->Info, F->File, Width, Height, Channels, F->Texts)) {
    const std::string detail = F->State.Message[0] ? F->State.Message : "out of memory";
    F->Abandon();
    return {TPngError::CannotWrite, detail};
  }
  F->Failed = false;
  return {};
}

bool TPngStripWriter::Rows(const std::uint8_t* Pixels, int Count) {
  if (F->Failed || !F->Png || Count < 0 || Count > F->Height - F->RowsWritten) {
    F->Failed = true;
    return false;
  }
  errno = 0;
  // A disk that fills shows here rather than only at the end.
  if (!StreamRows(F->Png, Pixels, Count, F->RowBytes) || std::ferror(F->File)) {
    F->Failed = true;
    F->Error = errno;
  }
  if (!F->Failed) F->RowsWritten += Count;
  return !F->Failed;
}

TPngWriteResult TPngStripWriter::Finish() {
  if (!F->Png || !F->File) return {TPngError::CannotWrite, "write error"};
  const bool complete = !F->Failed && F->RowsWritten == F->Height && EndStream(F->Png, F->Info);
  png_destroy_write_struct(&F->Png, &F->Info);
  F->Png = nullptr;
  F->Info = nullptr;
  std::FILE* file = std::exchange(F->File, nullptr);
  F->Failed = true;  // one file a Begin
  std::string message = F->State.Message;
  if (F->Error != 0)
    message = SystemError(F->Error);
  else if (F->RowsWritten != F->Height && message.empty())
    message = "not all rows written";
  return CloseAndPublish(file, complete, F->Temporary, F->Path, F->Replace, message.c_str());
}
