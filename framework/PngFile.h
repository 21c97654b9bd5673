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
