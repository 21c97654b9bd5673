/*
 * Fetches a stored view in three steps, each with its own reason for failing: reading the file's
 * texts, finding the view's chunk and parsing it.
 */
#include "pictures/SnapshotView.h"

#include <exception>

#include "form/OstrelWords.h"
#include "pictures/PngErrorText.h"
#include "pictures/PngFile.h"

bool ReadSnapshotView(const std::string& Path, TOstrelView& View, std::string& Reason) {
  try {
    TPngReadOptions texts;
    texts.Pixels = false;
    const TPngReadResult png = ReadPngFile(Path, texts);
    if (!png.Ok()) {
      Reason = PngErrorText(png.Error, png.Detail);
      return false;
    }
    const std::string* text = FindPngText(png, kSnapshotViewChunk);
    if (!text) {
      Reason = Lang("Plik nie zawiera widoku", "The file holds no view");
      return false;
    }
    return TOstrelView::FromText(*text, View, Reason);
  } catch (const std::exception&) {
    // Any standard exception, such as a failed allocation, becomes an ordinary false here.
    Reason = PngErrorText(TPngError::NoMemory, "");
    return false;
  }
}
