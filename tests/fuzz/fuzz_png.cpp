// Fuzz target: the PNG reader that snapshots' views and the testing kit's
// baselines go through. Any input must give either a refusal with a reason
// or a well-formed image; never a crash, a leak or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "PngFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TPngReadResult png = ReadPng(data, size);
  if (png.Ok()) {
    const TOstrelImage& image = png.Image;
    const bool wellFormed = !image.Empty() && (image.Channels == 3 || image.Channels == 4) &&
                            image.Pixels.size() == static_cast<std::size_t>(image.Width) *
                                                       static_cast<std::size_t>(image.Height) *
                                                       static_cast<std::size_t>(image.Channels);
    if (!wellFormed) std::abort();
  } else if (!png.Image.Pixels.empty() || !png.Texts.empty()) {
    std::abort();  // a refusal carries no half-read picture
  }
  return 0;
}
