/// \file
/// TOstrelImage: a picture in memory, as a viewer's frame is read back and as
/// a PNG file holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// A picture of 8-bit channels, row by row from the top (TOstrel::CaptureFrame).
struct TOstrelImage {
  int Width = 0;   ///< in pixels
  int Height = 0;  ///< in pixels
  /// Bytes a pixel: 3 (red, green, blue) or 4 (red, green, blue, alpha).
  int Channels = 3;
  /// Width x Height pixels of Channels bytes each, row by row from the top.
  std::vector<std::uint8_t> Pixels;

  /// Whether there is no picture.
  /// \return true when Width or Height is not positive
  bool Empty() const { return Width <= 0 || Height <= 0; }
  /// The first byte of the pixel at column x of row y (0, 0 at the top left);
  /// not checked against the size.
  /// \param x the column, 0 to Width - 1
  /// \param y the row, 0 to Height - 1
  /// \return a pointer to its Channels bytes
  std::uint8_t* Pixel(int x, int y) { return Pixels.data() + Offset(x, y); }
  /// \copydoc Pixel(int, int)
  const std::uint8_t* Pixel(int x, int y) const { return Pixels.data() + Offset(x, y); }

 private:
  std::size_t Offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) *
           static_cast<std::size_t>(Channels);
  }
};
