#include "pictures/PngErrorText.h"

namespace {

struct TWords {
  const char* Polish;
  const char* English;
};

TWords WordsFor(TPngError error) {
  switch (error) {
    case TPngError::None: return {"", "no error"};
    case TPngError::CannotOpen: return {"Nie można otworzyć pliku", "cannot be opened"};
    case TPngError::NotPng: return {"To nie jest plik PNG", "is not a PNG file"};
    case TPngError::Truncated: return {"Plik PNG jest niepełny", "is truncated"};
    case TPngError::Corrupt: return {"Plik PNG jest uszkodzony", "is corrupt"};
    case TPngError::TooLarge: return {"Obraz PNG jest za duży", "is too large"};
    case TPngError::CannotWrite: return {"Nie można zapisać pliku", "cannot be written"};
    case TPngError::Exists: return {"Plik już istnieje", "exists already"};
    case TPngError::NoMemory: return {"Za mało pamięci na obraz PNG", "needs more memory than there is"};
  }
  return {"Nieznany błąd pliku PNG", "cannot be used"};
}

}  // namespace

std::string PngErrorText(TPngError Error, const std::string& Detail, TPngErrorWords Words) {
  const TWords words = WordsFor(Error);
  std::string text = Words == TPngErrorWords::Polish ? words.Polish : words.English;
  // "File exists" says again what the words say.
  if (!Detail.empty() && Error != TPngError::None && Error != TPngError::Exists) text += " (" + Detail + ")";
  return text;
}
