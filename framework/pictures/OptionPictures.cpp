/*
 * Carries out a program's picture options on a viewer it is handed. A snapshot goes either to the
 * viewer's own SaveSnapshot or to the tiled WritePicture, and a recording is packed into a
 * TSpinRecording for RecordSpin. The tiled picture and the recording report through a callback
 * that redraws one progress line, which lives as long as the call. Failure comes back as false.
 */
#include "pictures/OptionPictures.h"

#include <unistd.h>

#include <cstdio>

#include "ExtCtrls.h"
#include "pictures/OstrelRecording.h"
#include "pictures/PngErrorText.h"

namespace {

// One updating line on stderr while it is a terminal, nothing otherwise.
class TProgressLine {
 public:
  TProgressLine(const std::string& program, const char* what)
      : FProgram(program), FWhat(what), FShown(isatty(STDERR_FILENO) == 1) {}
  // The line break is owed only once Show has written: each redraw ends without one, so the next
  // output would otherwise run on from the count.
  ~TProgressLine() {
    if (FShown && FWritten) std::fputc('\n', stderr);
  }
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;
  void Show(int done, int total) {
    if (!FShown) return;
    std::fprintf(stderr, "\r%s: %s %d of %d", FProgram.c_str(), FWhat, done, total);
    FWritten = true;
  }

 private:
  // Held by reference, so the string must outlive this object; here it is the caller's
  // Picture.Program.
  const std::string& FProgram;
  const char* FWhat;
  bool FShown, FWritten = false;
};

}  // namespace

bool WriteSnapshotOption(TOstrel& Viewer, const std::string& Path, const TOptionPicture& Picture, std::string& Reason) {
  const int k = Picture.Supersample;
  const int width = Picture.Width > 0 ? Picture.Width : Viewer.ClientWidth();
  const int height = Picture.Height > 0 ? Picture.Height : Viewer.ClientHeight();
  // Compared after zeros have become the window's size, so 0 x 0 and the window's exact size both
  // come here.
  if (k == 1 && Viewer.ClientWidth() == width && Viewer.ClientHeight() == height)
    return Viewer.SaveSnapshot(Path, &Reason);
  TProgressLine progress(Picture.Program, "tiles");
  const TPngWriteResult result =
      WritePicture(Viewer, Path, width, height, k, true, [&](int done, int total) { progress.Show(done, total); });
  if (!result.Ok()) Reason = PngErrorText(result.Error, result.Detail);
  return result.Ok();
}

bool WriteRecordOption(TOstrel& Viewer, const TOptionRecording& Recording, const TOptionPicture& Picture,
                       std::string& Reason) {
  TSpinRecording recording;
  recording.Folder = Recording.Folder;
  recording.Frames = Recording.Frames;
  recording.FramesPerSecond = Recording.FramesPerSecond;
  recording.Views = Recording.Views;
  recording.Width = Picture.Width;
  recording.Height = Picture.Height;
  recording.Supersample = Picture.Supersample;
  TProgressLine progress(Picture.Program, "frames");
  // Each call moves the timers on by 10 ms, the tick RecordSpin counts in; another step would
  // change the spin's speed.
  return RecordSpin(
      Viewer, recording, [] { return StepTimers(10); }, [&](int done, int total) { progress.Show(done, total); },
      Reason);
}
