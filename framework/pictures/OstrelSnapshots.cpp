// Snapshots: the frame as drawn (CaptureFrame), written as a PNG that
// keeps the view (SaveSnapshot), and Ctrl+S's picture in the pictures
// folder under a name of its own.
#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "Ostrel.h"
#include "form/OstrelWords.h"
#include "glstate/PixelRead.h"
#include "pictures/PicturesFolder.h"
#include "pictures/PngErrorText.h"
#include "pictures/PngFile.h"
#include "pictures/SnapshotName.h"
#include "pictures/SnapshotView.h"

namespace {
// Takes the frame as the viewer draws it and writes it as a PNG whose text chunks carry the view.
// CaptureFrame points FCapture at a local image for the length of one RenderFrame, and
// ReadDrawnFrame fills that image through the pointer. An image left empty comes back as
// CannotWrite, so both ways of saving report it like a failed write.
TPngWriteResult WriteSnapshot(const std::string& Path, const TOstrelImage& Image, const TOstrelView& View,
                              bool Replace) {
  if (Image.Empty())
    return {TPngError::CannotWrite, Lang("okno nie ma obrazu do zapisania", "the window has no picture to write")};
  const std::vector<TPngText> texts = {{"Software", "Ostrel " OSTREL_FRAMEWORK_VERSION},
                                       {kSnapshotViewChunk, View.ToText()}};
  return WritePngFile(Path, Image, texts, Replace);
}
}  // namespace

// Replaces a file already at Path; Reason is set only on failure and may be null.
bool TOstrel::SaveSnapshot(const std::string& Path, std::string* Reason) {
  const TPngWriteResult result = WriteSnapshot(Path, CaptureFrame(), View(), true);
  if (!result.Ok() && Reason) *Reason = PngErrorText(result.Error, result.Detail);
  return result.Ok();
}

void TOstrel::SnapshotToPicturesFolder() {
  const TOstrelImage image = CaptureFrame();
  const TOstrelView view = View();
  const std::string folder = PicturesFolder();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string path;
  // This result stands when the folder is empty, since the loop below then never runs.
  TPngWriteResult result{TPngError::CannotWrite, Lang("brak folderu domowego (HOME)", "no home folder (HOME)")};
  // Never over an earlier snapshot: the next free number within the second.
  for (int attempt = 1; !folder.empty() && attempt <= 1000; ++attempt) {
    path = folder + "/" + SnapshotFileName(program_invocation_short_name, local, attempt);
    result = WriteSnapshot(path, image, view, false);
    // Only a taken name is worth another attempt; any other error ends the loop and is reported.
    // After 1000 taken names the result is still Exists.
    if (result.Error != TPngError::Exists) break;
  }
  if (result.Ok()) {
    ShowCaptionNotice(Lang("Zdjęcie zapisane: ", "Snapshot written: ") + path);
    return;
  }
  MessageBox(Handle(),
             Lang("Nie udało się zapisać zdjęcia\n", "Could not write the snapshot\n") + path + "\n" +
                 PngErrorText(result.Error, result.Detail),
             "TOstrel", MB_OK | MB_ICONERROR);
}

TOstrelImage TOstrel::CaptureFrame() {
  TOstrelImage image;
  if (!HasRenderingContext()) return image;
  struct TCaptureScope {
    TOstrelImage*& Slot;
    // Clears FCapture on every way out, so it never keeps pointing at the local image.
    ~TCaptureScope() { Slot = nullptr; }
  } scope{FCapture};
  FCapture = &image;
  RenderFrame();
  return image;
}

// Needs FCapture set, as it is dereferenced unchecked.
void TOstrel::ReadDrawnFrame() {
  TOstrelImage& image = *FCapture;
  image.Width = ClientWidth();
  image.Height = ClientHeight();
  image.Channels = 3;
  if (image.Empty()) {
    image = {};
    return;
  }
  // Three bytes a pixel with no row padding: 800x600 takes 1,440,000 bytes.
  image.Pixels.resize(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height) * 3);
  ReadRgbTopDown(0, 0, image.Width, image.Height, image.Pixels.data());
}
