// The reasons a PNG file could not be read or written, in words: the
// viewer's (in its language, for a caption or a box) and the testing kit's
// (English, after a file's name).
// Internal to the framework and the kit (not installed).
#pragma once

#include <string>

#include "pictures/PngFile.h"

// The words a reason is given in.
enum class TPngErrorWords {
  Viewer,   // Polish or, for an English viewer (SetOstrelLanguage), an English sentence
  Polish,   // a sentence, as the viewer's caption shows it: "Plik PNG jest niepełny (...)"
  English,  // what follows the file's name in the kit's messages: "is truncated (...)"
};

// Why a PNG file could not be read or written, with Detail (what exactly,
// in the system's or libpng's words) in brackets after it when there is one.
std::string PngErrorText(TPngError Error, const std::string& Detail, TPngErrorWords Words = TPngErrorWords::Viewer);
