#include "BoxFont.h"

#include <fontconfig/fontconfig.h>

#include <SDL.h>

#include <optional>

namespace backend {

namespace {

constexpr const char* kDebianFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// DejaVu Sans through fontconfig, else at its Debian path.
std::string FindFont() {
  std::string path;
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Book"));
    if (pattern) {
      FcConfigSubstitute(config, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* family = nullptr;
        FcChar8* file = nullptr;
        // fontconfig answers with some font whatever is asked: only the
        // family asked for counts.
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            std::string(reinterpret_cast<const char*>(family)) == "DejaVu Sans")
          path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
  }
  if (path.empty()) {
    if (SDL_RWops* probe = SDL_RWFromFile(kDebianFontPath, "rb")) {
      SDL_RWclose(probe);
      path = kDebianFontPath;
    }
  }
  return path;
}

// The lookup and its answer. Plain values, never destroyed, so that a box
// shown late in the program's end still finds them.
struct TFontLookup {
  std::function<std::string()> Lookup;
  std::optional<std::string> Answer;
};

TFontLookup& FontLookup() {
  static auto* lookup = new TFontLookup;
  return *lookup;
}

}  // namespace

std::string BoxFontPath() {
  TFontLookup& l = FontLookup();
  if (!l.Answer) l.Answer = l.Lookup ? l.Lookup() : FindFont();
  return *l.Answer;
}

void SetBoxFontLookup(std::function<std::string()> lookup) {
  FontLookup().Lookup = std::move(lookup);
  FontLookup().Answer.reset();
}

TFont OpenBoxFont(const std::string& path, int pixels) {
  TFont font(TTF_OpenFont(path.c_str(), pixels));
  if (font) TTF_SetFontHinting(font.get(), TTF_HINTING_LIGHT);
  return font;
}

}  // namespace backend
