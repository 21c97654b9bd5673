// Reading and writing PNG files through libpng: the snapshots of a viewer,
// the view stored in them, and the testing kit's frames and baselines. Not
// an installed header.
//
// Reading never trusts the file and its cost is bounded whatever the file
// holds: the text chunks kept are at most kMaxPngTextBytes in all, the
// pixels are decoded only when they fit the memory a file of that size may
// take (checked before any of it is taken), a read of the texts alone never
// decodes the pixels, and nothing the file says can crash the reader or
// make it throw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "OstrelImage.h"

// Why a read or a write failed.
enum class TPngError {
  None,
  CannotOpen,   // the file cannot be opened or read, or is not a regular file (Detail: the reason)
  NotPng,       // no PNG signature
  Truncated,    // the file ends inside the image (Detail: where)
  Corrupt,      // libpng refused the data (Detail: its message)
  TooLarge,     // the picture needs more memory than a file of its size may take (Detail: how much)
  CannotWrite,  // creating, writing or closing the temporary file failed (Detail: the system's reason)
  Exists,       // the target exists and Replace was false
  NoMemory,     // the memory the picture needs could not be had
};

// The most pixels a picture read may have: 2^26 (8192 x 8192).
inline constexpr std::uint64_t kMaxPngPixels = std::uint64_t{1} << 26;
// The most bytes of text (keys and values) kept from one file; the text
// chunks beyond it are skipped.
inline constexpr std::size_t kMaxPngTextBytes = std::size_t{1} << 20;
// The memory a read of the pixels may take: this much for any file, and
// kPngMemoryPerFileByte times the file's size for a larger one.
inline constexpr std::uint64_t kPngMemoryFloor = std::uint64_t{48} << 20;
inline constexpr std::uint64_t kPngMemoryPerFileByte = 48;

// A tEXt, zTXt or iTXt chunk: keyword and text (our values are ASCII; an
// iTXt value is UTF-8, the others Latin-1).
struct TPngText {
  std::string Key;
  std::string Value;
};

struct TPngReadResult {
  TPngError Error = TPngError::None;
  std::string Detail;  // libpng's or the system's words, for a message
  TOstrelImage Image;  // 8-bit RGB or RGBA, whatever the file's format; empty for a read of the texts
  std::vector<TPngText> Texts;
  bool Ok() const { return Error == TPngError::None; }
};

// What a read takes from the file.
struct TPngReadOptions {
  // False: the text chunks only; the image data is checked chunk by chunk
  // but never decoded, so the picture may be of any size.
  bool Pixels = true;
  // The memory the pixels may take, in bytes; 0 for the default,
  // max(kPngMemoryFloor, kPngMemoryPerFileByte x the file's size).
  std::uint64_t MaxMemory = 0;
};

// Reads a PNG held in memory. Palette, grey, 1- to 16-bit and interlaced
// images are converted to 8-bit RGB (RGBA when the file has alpha or
// transparency).
TPngReadResult ReadPng(const std::uint8_t* Data, std::size_t Size, const TPngReadOptions& Options = {});
// Reads a PNG file. Only a regular file is read; anything else (a folder,
// a pipe, a device) is refused at once, without waiting on it.
TPngReadResult ReadPngFile(const std::string& Path, const TPngReadOptions& Options = {});
// The value of the first text chunk with the given key, or null.
const std::string* FindPngText(const TPngReadResult& Png, const std::string& Key);

struct TPngWriteResult {
  TPngError Error = TPngError::None;
  std::string Detail;
  bool Ok() const { return Error == TPngError::None; }
};

// A picture handed to the writer row by row, for one that is never whole in
// memory: Row(y) gives the Width x Channels bytes of row y (0 at the top).
// It is called once for each row, from the top, and its bytes are used
// before the next call; null stops the write (TPngError::CannotWrite with
// Failure as the reason).
struct TPngRows {
  int Width = 0;
  int Height = 0;
  int Channels = 3;  // 3 (RGB) or 4 (RGBA)
  std::function<const std::uint8_t*(int Row)> Row;
  std::string Failure = "the picture's rows could not be made";
};

// How the image data is encoded. The defaults are what every snapshot and
// recording uses, chosen by measurement over the demo's frames and a
// photo-like picture (bench/results.md): the Up filter on every row and
// zlib's run-length strategy (at level 1, which that strategy ignores), a
// fifth of the time of libpng's adaptive filter at its default level for
// the demo's frames (files two thirds larger, of large flat areas) and a
// twentieth for the photo (4 % larger).
// A picture of more than one band (about 2 MiB of pixels each, fixed by its
// width alone) has its bands filtered and compressed on several threads,
// each band an independent deflate stream ending on a byte boundary, the
// streams joined into one; the file's bytes depend on the picture alone,
// never on the threads.
struct TPngEncoding {
  // The filter of every row: 0 None, 1 Sub, 2 Up, 4 Paeth; -1 libpng's own
  // writer with its adaptive choice per row (no threads), for comparison.
  int Filter = 2;
  int Level = 1;     // zlib's 0 to 9 (-1 with Filter -1: libpng's default)
  int Strategy = 3;  // zlib's: 0 default, 1 filtered, 3 run lengths (-1: as Level)
  // The threads that compress bands: 0 the cores this process may use,
  // 1 the calling thread alone.
  int Threads = 0;
};

// The cores this process may run on (its CPU affinity), at least 1.
int UsableCores();

// Writes the rows (3 or 4 channels) with the given text chunks to Path:
// first to a temporary file of a short name in the same folder, then moved
// into place and the folder synced, so a failure leaves no partial file
// behind and a finished one keeps its name. With Replace false an existing
// Path is never overwritten (TPngError::Exists). The file gets the
// permissions a new file gets (0666 less the umask).
TPngWriteResult WritePngRows(const std::string& Path, const TPngRows& Rows, const std::vector<TPngText>& Texts,
                             bool Replace, const TPngEncoding& Encoding = {});
// The same for a picture in memory.
TPngWriteResult WritePngFile(const std::string& Path, const TOstrelImage& Image, const std::vector<TPngText>& Texts,
                             bool Replace, const TPngEncoding& Encoding = {});

// The folder part of a path, where its temporary file goes: "." for a bare
// name, "/" for a file at the root.
std::string FolderOf(const std::string& path);
// A new hidden file ".ostrel-XXXXXX" in the folder, open for writing and
// locked (LOCK_EX) until it is closed, the sign to RemoveStaleTemporaries
// that a writer lives; made with 0666 so that it gets the permissions of any
// new file there. The descriptor, or -1 with errno set.
int CreateTemporary(const std::string& folder, std::string& path);

// Removes the temporary files a writer of this program left in Folder when
// it was killed mid-write: the hidden ".ostrel-" files no living writer
// holds (each writer keeps a lock on its own) and that have not changed for
// a few seconds. WritePngRows does it once per folder and process.
void RemoveStaleTemporaries(const std::string& Folder);
