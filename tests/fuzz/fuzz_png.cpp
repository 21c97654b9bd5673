// Fuzz target: the PNG reader that snapshots' views and the testing kit's
// baselines go through, reading the pixels and the texts alone. Any input
// must give either a refusal with a reason or a well-formed image and texts
// within their bound; never a crash, a leak, undefined behaviour, or more
// memory than scripts/fuzz allows this target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pictures/PngFile.h"

namespace {

void Check(const TPngReadResult& png, bool pixels) {
  std::size_t textBytes = 0;
  for (const TPngText& text : png.Texts) textBytes += text.Key.size() + text.Value.size();
  if (textBytes > kMaxPngTextBytes) std::abort();
  if (!png.Ok()) {
    if (!png.Image.Pixels.empty() || !png.Texts.empty()) std::abort();  // a refusal carries no half-read picture
    return;
  }
  const TOstrelImage& image = png.Image;
  if (!pixels) {
    if (!image.Empty() || !image.Pixels.empty()) std::abort();  // a read of the texts decodes no picture
    return;
  }
  const bool wellFormed = !image.Empty() && (image.Channels == 3 || image.Channels == 4) &&
                          image.Pixels.size() == static_cast<std::size_t>(image.Width) *
                                                     static_cast<std::size_t>(image.Height) *
                                                     static_cast<std::size_t>(image.Channels);
  if (!wellFormed) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(ReadPng(data, size), true);
  TPngReadOptions texts;
  texts.Pixels = false;
  Check(ReadPng(data, size, texts), false);
  return 0;
}
