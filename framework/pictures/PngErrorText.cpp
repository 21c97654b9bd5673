/*
 * Puts a PNG error into words in two steps: a table gives each error three wordings, then the
 * caller's choice of audience picks one and any detail follows in brackets.
 */
#include "pictures/PngErrorText.h"

#include "form/OstrelWords.h"

namespace {

// Holds pointers to string literals, so copies are cheap and nothing is freed.
struct TWords {
  const char* Polish;
  const char* English;   // after a file's name, as the kit says it
  const char* Sentence;  // the viewer's English: a sentence, as a caption shows it
};

// Without a default label, a compiler's switch warnings can point out an enumerator that has no
// words; a value matching no case gets the general words at the end.
TWords WordsFor(TPngError error) {
  switch (error) {
    case TPngError::None: return {"", "no error", ""};
    case TPngError::CannotOpen: return {"Nie można otworzyć pliku", "cannot be opened", "Cannot open the file"};
    case TPngError::NotPng: return {"To nie jest plik PNG", "is not a PNG file", "Not a PNG file"};
    case TPngError::Truncated: return {"Plik PNG jest niepełny", "is truncated", "The PNG file is truncated"};
    case TPngError::Corrupt: return {"Plik PNG jest uszkodzony", "is corrupt", "The PNG file is corrupt"};
    case TPngError::TooLarge: return {"Obraz PNG jest za duży", "is too large", "The PNG image is too large"};
    case TPngError::CannotWrite: return {"Nie można zapisać pliku", "cannot be written", "Cannot write the file"};
    case TPngError::Exists: return {"Plik już istnieje", "exists already", "The file exists already"};
    case TPngError::NoMemory:
      return {"Za mało pamięci na obraz PNG", "needs more memory than there is", "Not enough memory for the PNG image"};
  }
  return {"Nieznany błąd pliku PNG", "cannot be used", "Unknown PNG file error"};
}

}  // namespace

// Truncated with the detail "no end chunk" gives "is truncated (no end chunk)" in English. None
// drops its detail, and its Polish wording is empty.
std::string PngErrorText(TPngError Error, const std::string& Detail, TPngErrorWords Words) {
  const TWords words = WordsFor(Error);
  std::string text;
  switch (Words) {
    case TPngErrorWords::Viewer: text = Lang(words.Polish, words.Sentence); break;
    case TPngErrorWords::Polish: text = words.Polish; break;
    case TPngErrorWords::English: text = words.English; break;
  }
  // "File exists" says again what the words say.
  if (!Detail.empty() && Error != TPngError::None && Error != TPngError::Exists) text += " (" + Detail + ")";
  return text;
}
