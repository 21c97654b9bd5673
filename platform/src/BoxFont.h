// The message box's font: DejaVu Sans, found once per process (found or
// not), opened through SDL2_ttf at the size a box needs.
#pragma once

#include <SDL_ttf.h>

#include <functional>
#include <memory>
#include <string>

namespace backend {

// Where DejaVu Sans is, through fontconfig or at its Debian path; empty
// when neither has it. Looked up on the first call only: fontconfig reads
// its whole configuration to answer, and a font that is missing stays so.
std::string BoxFontPath();

// Test seam: replaces the lookup (empty: the real one) and forgets the
// answer, so that the next BoxFontPath looks up again, once.
void SetBoxFontLookup(std::function<std::string()> lookup);

// SDL2_ttf, initialised for the life of one.
class TTtfUse {
 public:
  TTtfUse() : FOk(TTF_Init() == 0) {}
  ~TTtfUse() {
    if (FOk) TTF_Quit();
  }
  TTtfUse(const TTtfUse&) = delete;
  TTtfUse& operator=(const TTtfUse&) = delete;
  bool Ok() const { return FOk; }

 private:
  bool FOk;
};

struct TFontCloser {
  void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
using TFont = std::unique_ptr<TTF_Font, TFontCloser>;

// The font at path, pixels high, hinted lightly; null when it cannot be
// opened (TTF_GetError says why).
TFont OpenBoxFont(const std::string& path, int pixels);

}  // namespace backend
