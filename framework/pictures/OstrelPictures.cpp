// TOstrel's pictures of any size: CaptureFrame and SaveSnapshot at a size
// of their own, and Ctrl+Shift+S.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

#include "Dialogs.h"
#include "Ostrel.h"
#include "form/OstrelWords.h"
#include "pictures/OstrelTiles.h"
#include "pictures/PicturesFolder.h"
#include "pictures/PngErrorText.h"
#include "pictures/SnapshotName.h"

namespace {

// How long a snapshot runs before the caption says it is being written.
constexpr auto kSlowSnapshot = std::chrono::milliseconds(500);

}  // namespace

TOstrelImage TOstrel::CaptureFrame(int Width, int Height, int Supersample) {
  return CapturePicture(*this, Width, Height, Supersample);
}

bool TOstrel::SaveSnapshot(const std::string& Path, int Width, int Height, int Supersample, std::string* Reason) {
  if (const std::string error = PictureSizeError(Width, Height, Supersample); !error.empty()) {
    if (Reason) *Reason = error;
    return false;
  }
  const TPngWriteResult result = WritePicture(*this, Path, Width, Height, Supersample, true);
  if (!result.Ok() && Reason) *Reason = PngErrorText(result.Error, result.Detail);
  return result.Ok();
}

void TOstrel::BigSnapshotToPicturesFolder() {
  const int scale = std::max(1, BigSnapshotScale);
  const int width = std::min(kMaxPictureSide, ClientWidth() * scale);
  const int height = std::min(kMaxPictureSide, ClientHeight() * scale);
  const std::string folder = PicturesFolder();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // A picture that takes a while says so in the caption until it is written.
  const std::string caption = Caption();
  const auto start = std::chrono::steady_clock::now();
  bool shown = false;
  const auto progress = [&](int done, int total) {
    if (!shown && std::chrono::steady_clock::now() - start < kSlowSnapshot) return;
    shown = true;
    SetCaption(Lang("Zapisywanie zdjęcia: ", "Writing the snapshot: ") + std::to_string(done) + Lang(" z ", " of ") +
               std::to_string(total) + Lang(" kafelków", " tiles"));
  };
  std::string path;
  TPngWriteResult result{TPngError::CannotWrite, Lang("brak folderu domowego (HOME)", "no home folder (HOME)")};
  if (width <= 0 || height <= 0)
    result = {TPngError::CannotWrite, Lang("okno nie ma obrazu do zapisania", "the window has no picture to write")};
  // Never over an earlier snapshot: the next free number within the second.
  for (int attempt = 1; !folder.empty() && width > 0 && height > 0 && attempt <= 1000; ++attempt) {
    path = folder + "/" + SnapshotFileName(program_invocation_short_name, local, attempt);
    if (access(path.c_str(), F_OK) == 0) continue;  // taken: no picture drawn for it
    result = WritePicture(*this, path, width, height, 2, false, progress);
    if (result.Error != TPngError::Exists) break;
  }
  if (shown) SetCaption(caption);
  if (result.Ok()) {
    ShowCaptionNotice(Lang("Zdjęcie zapisane: ", "Snapshot written: ") + path);
    return;
  }
  MessageBox(Handle(),
             Lang("Nie udało się zapisać zdjęcia\n", "Could not write the snapshot\n") + path + "\n" +
                 PngErrorText(result.Error, result.Detail),
             "TOstrel", MB_OK | MB_ICONERROR);
}
