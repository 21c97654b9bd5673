// TOstrelImage: a picture in memory, as a viewer's frame is read back and as
// a PNG file holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TOstrelImage {
  int Width = 0;
  int Height = 0;
  // Bytes a pixel: 3 (red, green, blue) or 4 (red, green, blue, alpha).
  int Channels = 3;
  // Width x Height pixels of Channels bytes each, row by row from the top.
  std::vector<std::uint8_t> Pixels;

  bool Empty() const { return Width <= 0 || Height <= 0; }
  // The first byte of the pixel at column x of row y (0, 0 at the top left).
  std::uint8_t* Pixel(int x, int y) { return Pixels.data() + Offset(x, y); }
  const std::uint8_t* Pixel(int x, int y) const { return Pixels.data() + Offset(x, y); }

 private:
  std::size_t Offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) *
           static_cast<std::size_t>(Channels);
  }
};
