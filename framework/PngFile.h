// Reading and writing PNG files through libpng: the snapshots of a viewer,
// the view stored in them, and the testing kit's frames and baselines. Not
// an installed header.
//
// Reading never trusts the file: a file that is not a PNG, is truncated or
// corrupt, or claims a size beyond kMaxPngPixels is refused with a reason,
// and nothing the file says can crash the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "OstrelImage.h"

// Why a read or a write failed.
enum class TPngError {
  None,
  CannotOpen,   // the file cannot be opened or read (Detail: the system's reason)
  NotPng,       // no PNG signature
  Truncated,    // the file ends inside the image
  Corrupt,      // libpng refused the data (Detail: its message)
  TooLarge,     // wider, taller or larger than kMaxPngPixels
  CannotWrite,  // creating, writing or closing the temporary file failed (Detail: the system's reason)
  Exists,       // the target exists and Replace was false
};

// The largest picture read: 2^26 pixels (8192 x 8192), 256 MiB as RGBA.
inline constexpr std::uint64_t kMaxPngPixels = std::uint64_t{1} << 26;

// A tEXt chunk: Latin-1 keyword and text (our values are ASCII).
struct TPngText {
  std::string Key;
  std::string Value;
};

struct TPngReadResult {
  TPngError Error = TPngError::None;
  std::string Detail;  // libpng's or the system's words, for a message
  TOstrelImage Image;  // 8-bit RGB or RGBA, whatever the file's format
  std::vector<TPngText> Texts;
  bool Ok() const { return Error == TPngError::None; }
};

// Reads a PNG held in memory. Palette, grey, 16-bit and interlaced images
// are converted to 8-bit RGB (RGBA when the file has alpha or transparency).
TPngReadResult ReadPng(const std::uint8_t* Data, std::size_t Size);
// Reads a PNG file.
TPngReadResult ReadPngFile(const std::string& Path);
// The value of the first text chunk with the given key, or null.
const std::string* FindPngText(const TPngReadResult& Png, const std::string& Key);

struct TPngWriteResult {
  TPngError Error = TPngError::None;
  std::string Detail;
  bool Ok() const { return Error == TPngError::None; }
};

// Writes Image (3 or 4 channels) with the given text chunks to Path: first
// to a temporary file in the same folder, then moved into place, so a
// failure leaves no partial file behind. With Replace false an existing
// Path is never overwritten (TPngError::Exists).
TPngWriteResult WritePngFile(const std::string& Path, const TOstrelImage& Image, const std::vector<TPngText>& Texts,
                             bool Replace);

// Writes a PNG band by band, for a picture never held whole in memory:
// Begin makes the temporary file beside Path, Rows adds rows from the top,
// Finish completes it and moves it into place as WritePngFile does (with
// Replace false, never over an existing file). A writer destroyed before
// Finish, or one whose Rows failed, removes its temporary file: no partial
// file is left.
class TPngStripWriter {
 public:
  TPngStripWriter();
  ~TPngStripWriter();
  TPngStripWriter(const TPngStripWriter&) = delete;
  TPngStripWriter& operator=(const TPngStripWriter&) = delete;

  // Channels 3 or 4; Width and Height from 1 to 2^31 - 1.
  TPngWriteResult Begin(const std::string& Path, int Width, int Height, int Channels,
                        const std::vector<TPngText>& Texts, bool Replace);
  // Count rows of Width x Channels bytes each, one after another, the next
  // rows of the picture. False once anything failed (Finish says why).
  bool Rows(const std::uint8_t* Pixels, int Count);
  // All Height rows given: the file is completed and published. Fails, and
  // leaves no file, when rows are missing or anything failed before.
  TPngWriteResult Finish();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};
