// The viewer's language. The framework has two, Polish and English, fixed
// in the library: each text is held in both where it is used (Lang), so no
// catalogue has to be found at run time (from the build tree, an installed
// prefix or a static link alike), the locale never changes a text, and a
// text cannot be missing in one language. Polish unless a program asks.
#include <atomic>

#include "Ostrel.h"
#include "form/OstrelWords.h"

namespace {

// Read by the recorder's thread too (its reasons), hence atomic.
std::atomic<bool> gEnglish{false};

}  // namespace

bool SetOstrelLanguage(std::string_view Code) {
  if (Code == "pl") {
    gEnglish = false;
    return true;
  }
  if (Code == "en") {
    gEnglish = true;
    return true;
  }
  return false;
}

const char* OstrelLanguage() { return gEnglish ? "en" : "pl"; }

const char* Lang(const char* Polish, const char* English) { return gEnglish ? English : Polish; }

bool LangIsEnglish() { return gEnglish; }
