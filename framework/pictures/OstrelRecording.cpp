/*
 * Records a viewer's pictures to numbered PNG files or to one film. The drawing thread hands
 * pictures to a recorder's Add, which queues them within a bound of bytes and waits when it is
 * full; the recorder's own threads take them off and write them. Each recorder guards its state
 * with FMutex and wakes all its waiters through FChanged. Finish must return before the written
 * count, failure and reason are final. RecordSpin drives a recorder frame by frame with the timers
 * stepped by hand, while the viewer's toggle feeds it the frames it presents.
 */
#include "pictures/OstrelRecording.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "form/OstrelWords.h"
#include "pictures/PicturesFolder.h"
#include "pictures/PngErrorText.h"
#include "pictures/PngFile.h"
#include "pictures/SnapshotName.h"

// --- Names ------------------------------------------------------------------------

std::string FramesText(int Count) {
  if (LangIsEnglish()) return std::to_string(Count) + (Count == 1 ? " frame" : " frames");
  // Polish has three forms: 1 klatka; 2 to 4 klatki, by the last digit; otherwise klatek. The last
  // two digits keep 12 to 14 out of the second form, so 22 gives klatki but 12 and 112 give
  // klatek.
  const int tens = Count % 100, ones = Count % 10;
  const char* word = "klatek";
  if (Count == 1)
    word = "klatka";
  else if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
    word = "klatki";
  return std::to_string(Count) + " " + word;
}

std::string RecordingFolderName(std::string_view Program, const std::tm& Time, int Attempt) {
  std::string name = SnapshotFileName(Program, Time, Attempt);
  return name.substr(0, name.size() - 4);  // without ".png"
}

std::string FrameFileName(int Number) {
  char name[32];
  // Six padded digits keep the names in frame order when sorted as text, up to 999999: frame 12 is
  // 000012.png. A larger number only makes the name longer, and the buffer holds any int.
  std::snprintf(name, sizeof name, "%06d.png", Number);
  return name;
}

// --- The writers ------------------------------------------------------------------

TFrameRecorder::TFrameRecorder(std::string Folder, int Writers, int QueueLength, std::size_t QueueBytes)
    : FFolder(std::move(Folder)), FQueueBytes(std::max<std::size_t>(1, QueueBytes)) {
  if (Writers <= 0) Writers = UsableCores();
  // Without a length given, two places for each writer: 8 writers get a queue of 16 frames.
  FQueueLength = static_cast<std::size_t>(QueueLength > 0 ? QueueLength : 2 * Writers);
  for (int i = 0; i < Writers; ++i) FWriters.emplace_back([this] { Writer(); });
  // The process ends at once when the display goes: the frames queued are
  // written first.
  FDisplayLostHook = AddDisplayLostHook([this] { Finish(); });
}

TFrameRecorder::~TFrameRecorder() {
  // The hook calls Finish on this object, so it goes before anything is taken down.
  RemoveDisplayLostHook(FDisplayLostHook);
  Finish();
  {
    const std::lock_guard lock(FMutex);
    FFinishing = true;
  }
  FChanged.notify_all();
  // Finish has seen the queue dealt with and no frame in hand, so each writer wakes, finds nothing
  // to do and returns. Destroying a thread that was not joined would end the process.
  for (std::thread& writer : FWriters) writer.join();
}

bool TFrameRecorder::Add(TOstrelImage Frame, const TOstrelView& View) {
  std::unique_lock lock(FMutex);
  const std::size_t bytes = Frame.Pixels.size();
  // The user-interface thread waits here rather than drop a frame.
  FChanged.wait(lock, [&] {
    // FBytes counts the frames being written as well as those queued. A frame larger than the
    // whole bound is let in when nothing else is held; without the test for 0 it would wait for
    // ever. Failure and finishing also end the wait, so the caller is not left hanging.
    return FFailed || FFinishing || (FQueue.size() < FQueueLength && (FBytes == 0 || FBytes + bytes <= FQueueBytes));
  });
  if (FFailed || FFinishing) return false;
  FBytes += bytes;
  // Numbers start at 1 and are given under the same lock that queues the frame, so the queue is in
  // number order, which Done relies on.
  FQueue.push_back({++FAdded, std::move(Frame), View});
  lock.unlock();
  // One condition serves writers waiting for frames and callers waiting for room or the end, so
  // all are woken: waking a single one might pick a thread that cannot go on.
  FChanged.notify_all();
  return true;
}

// Closes the recorder to new frames and waits until those accepted are written or given up. It may
// be called again, as the display hook, RecordSpin and the destructor do; later calls find the
// work done.
void TFrameRecorder::Finish() {
  std::unique_lock lock(FMutex);
  FFinishing = true;
  FChanged.notify_all();
  // FBusy matters as well as the queue: the last frames have left the queue while their files are
  // still being written.
  FChanged.wait(lock, [this] { return (FQueue.empty() || FFailed) && FBusy == 0; });
  // Looked at on the first Finish only, so a later call, such as the destructor's, does not touch
  // that path again.
  if (RemoveEmptyFolder && FWritten == 0 && !FFolderChecked) rmdir(FFolder.c_str());  // only if empty
  FFolderChecked = true;
}

int TFrameRecorder::Added() const {
  const std::lock_guard lock(FMutex);
  return FAdded;
}

// The count can go down: a frame that fails takes the later ones already written out of it.
int TFrameRecorder::Written() const {
  const std::lock_guard lock(FMutex);
  return FWritten;
}

bool TFrameRecorder::Failed() const {
  const std::lock_guard lock(FMutex);
  return FFailed;
}

std::string TFrameRecorder::Reason() const {
  const std::lock_guard lock(FMutex);
  return FReason;
}

// Called with FMutex held. Writers finish in any order, so this keeps the folder free of gaps
// after a failure: if 1, 2, 3 and 5 are written and 4 fails, 5 is deleted and 3 remain. Should 3
// fail after 4 did, it becomes the new limit and its reason replaces the other. FFailedAt is 0
// while nothing has failed, which no frame's number is.
void TFrameRecorder::Done(int Number, bool Ok, const std::string& Reason) {
  const auto remove = [this](int number) { unlink((FFolder + "/" + FrameFileName(number)).c_str()); };
  if (Ok && (FFailedAt == 0 || Number < FFailedAt)) {
    FInFolder.insert(Number);
  } else if (Ok) {
    remove(Number);  // after a frame that failed: it would leave a gap
  } else if (FFailedAt == 0 || Number < FFailedAt) {
    // Frames are taken in order, so every earlier one is written or being
    // written; the later ones another writer finished go.
    FFailed = true;
    FFailedAt = Number;
    FReason = Reason;
    for (auto later = FInFolder.upper_bound(Number); later != FInFolder.end();) {
      remove(*later);
      later = FInFolder.erase(later);
    }
  }
  FWritten = static_cast<int>(FInFolder.size());
}

void TFrameRecorder::Writer() {
  std::unique_lock lock(FMutex);
  for (;;) {
    FChanged.wait(lock, [this] { return !FQueue.empty() || FFinishing || FFailed; });
    if (FFailed || FQueue.empty()) {
      if (FFinishing || FFailed) {
        // Frames still queued after a failure are not written.
        if (FFailed) {
          // The dropped frames' bytes are given back, so FBytes still matches what is held.
          for (const TFrame& frame : FQueue) FBytes -= frame.Image.Pixels.size();
          FQueue.clear();
        }
        FChanged.notify_all();
        return;
      }
      continue;
    }
    TFrame frame = std::move(FQueue.front());
    FQueue.pop_front();
    // Raised under the same lock that took the frame, so Finish cannot see an empty queue and no
    // busy writer while this frame is unwritten.
    ++FBusy;
    // Encoding and writing run without the lock; holding it would let only one writer work at a
    // time and stop Add.
    lock.unlock();
    FChanged.notify_all();  // room in the queue, if not yet in bytes
    if (BeforeWrite) BeforeWrite(frame.Number);
    const std::string path = FFolder + "/" + FrameFileName(frame.Number);
    // One thread a frame: the writers are the recording's threads.
    TPngEncoding encoding;
    encoding.Threads = 1;
    const TPngWriteResult result = WritePngFile(path, frame.Image, SnapshotTexts(frame.View), false, encoding);
    const std::size_t bytes = frame.Image.Pixels.size();
    // The pixels are freed before their bytes are given back below, so Add does not let a new
    // frame in while the old one still takes the memory.
    frame.Image = {};
    lock.lock();
    --FBusy;
    FBytes -= bytes;
    Done(frame.Number, result.Ok(), result.Ok() ? "" : PngErrorText(result.Error, result.Detail) + ": " + path);
    FChanged.notify_all();  // room in bytes
  }
}

// --- Films ------------------------------------------------------------------------

TFilmRecorder::TFilmRecorder(std::string Path, TVideoFormat Format, int FramesPerSecond, std::size_t QueueBytes)
    : FPath(std::move(Path)),
      FFormat(Format),
      FFramesPerSecond(FramesPerSecond),
      FQueueBytes(std::max<std::size_t>(1, QueueBytes)) {
  // Started in the body, once the path, format and bounds the thread reads have been set.
  FThread = std::thread([this] { Encoder(); });
  FDisplayLostHook = AddDisplayLostHook([this] { Finish(); });
}

TFilmRecorder::~TFilmRecorder() {
  RemoveDisplayLostHook(FDisplayLostHook);
  Finish();
  FThread.join();
}

bool TFilmRecorder::Add(TOstrelImage Frame, const TOstrelView& /*View*/) {
  std::unique_lock lock(FMutex);
  if (FFailed || FFinishing) return false;
  // The first frame fixes the film's size. A later one of another size is refused without setting
  // FFailed, so the encoder still completes the film from the frames already accepted.
  if (FAdded == 0) {
    FWidth = Frame.Width;
    FHeight = Frame.Height;
  } else if (Frame.Width != FWidth || Frame.Height != FHeight) {
    // A film keeps one size: the recording ends with what it has.
    FReason = Lang("Rozmiar obrazu zmienił się: film kończy się na ", "The picture's size changed: the film ends at ") +
              FramesText(FAdded);
    return false;
  }
  const std::size_t bytes = Frame.Pixels.size();
  FChanged.wait(lock, [&] { return FFailed || FFinishing || FBytes == 0 || FBytes + bytes <= FQueueBytes; });
  if (FFailed || FFinishing) return false;
  FBytes += bytes;
  FQueue.push_back(std::move(Frame));
  ++FAdded;
  lock.unlock();
  FChanged.notify_all();
  return true;
}

void TFilmRecorder::Finish() {
  std::unique_lock lock(FMutex);
  FFinishing = true;
  FChanged.notify_all();
  // FDone is set last, after the film has been closed, so a caller that returns from here reads
  // final results. It stays set, and a second call returns at once.
  FChanged.wait(lock, [this] { return FDone; });
}

int TFilmRecorder::Added() const {
  const std::lock_guard lock(FMutex);
  return FAdded;
}

int TFilmRecorder::Written() const {
  const std::lock_guard lock(FMutex);
  return FWritten;
}

bool TFilmRecorder::Failed() const {
  const std::lock_guard lock(FMutex);
  return FFailed;
}

std::string TFilmRecorder::Reason() const {
  const std::lock_guard lock(FMutex);
  return FReason;
}

// The film's only thread: it opens the writer, adds the frames in order and closes the film. The
// lock is released around each of these slow steps, so Add and the getters can go on meanwhile.
void TFilmRecorder::Encoder() {
  std::unique_ptr<TVideoWriter> writer;
  std::string reason;
  std::unique_lock lock(FMutex);
  for (;;) {
    FChanged.wait(lock, [this] { return !FQueue.empty() || FFinishing; });
    if (FQueue.empty()) break;  // finishing, every frame encoded
    TOstrelImage frame = std::move(FQueue.front());
    FQueue.pop_front();
    lock.unlock();
    bool ok = true;
    // Opened with the first frame, as its size is not known sooner; a recording without frames
    // opens no film.
    if (!writer) {
      writer = TVideoWriter::Open(FPath, FFormat, frame.Width, frame.Height, FFramesPerSecond, reason);
      ok = writer != nullptr;
    }
    if (ok && !writer->Add(frame)) {
      ok = false;
      reason = writer->Reason();
    }
    const std::size_t bytes = frame.Pixels.size();
    frame = {};
    lock.lock();
    FBytes -= bytes;
    if (!ok) {
      // No film is left of a failed one: nothing more is encoded.
      writer.reset();
      FFailed = true;
      FReason = reason;
      FWritten = 0;
      for (const TOstrelImage& queued : FQueue) FBytes -= queued.Pixels.size();
      FQueue.clear();
      FChanged.notify_all();
      // Add refuses frames from now on, and the thread stays until Finish is called, then reports
      // itself done below.
      FChanged.wait(lock, [this] { return FFinishing; });
      break;
    }
    ++FWritten;
    FChanged.notify_all();  // room in the queue
  }
  if (writer) {
    lock.unlock();
    // A film that cannot be completed counts as holding no frames, however many were encoded. The
    // reason is copied before the writer that gives it is destroyed.
    const bool finished = writer->Finish();
    reason = writer->Reason();
    writer.reset();
    lock.lock();
    if (!finished) {
      FFailed = true;
      FReason = reason;
      FWritten = 0;
    }
  }
  FDone = true;
  FChanged.notify_all();
}

// The target's name decides the kind: a film when VideoFormatOf knows it, otherwise a folder of
// frames, with the default number of writers and queue length.
std::unique_ptr<TRecorder> MakeRecorder(const std::string& Target, int FramesPerSecond, std::size_t QueueBytes) {
  TVideoFormat format{};
  if (VideoFormatOf(Target, format))
    return std::make_unique<TFilmRecorder>(Target, format, FramesPerSecond, QueueBytes);
  return std::make_unique<TFrameRecorder>(Target, 0, 0, QueueBytes);
}

// --- The spin, frame by frame ---------------------------------------------------

bool RecordSpin(TOstrel& Form, const TSpinRecording& Recording, const std::function<bool()>& Tick,
                const TTileProgress& Progress, std::string& Reason) {
  // Everything that can be refused is checked before a folder is made or a frame drawn. Reason is
  // also the error flag: it starts empty, and the results below count as success only while it
  // stays so.
  Reason = RecordingFolderError(Recording.Folder);
  if (!Reason.empty()) return false;
  const int width = Recording.Width > 0 ? Recording.Width : Form.ClientWidth();
  const int height = Recording.Height > 0 ? Recording.Height : Form.ClientHeight();
  Reason = PictureSizeError(width, height, Recording.Supersample);
  if (!Reason.empty()) return false;
  if (Recording.Frames < 1) {
    Reason = Lang("Liczba klatek musi wynosić co najmniej 1", "The number of frames must be at least 1");
    return false;
  }
  TVideoFormat format{};
  const bool film = VideoFormatOf(Recording.Folder, format);
  // Three bytes a pixel, so 1920 x 1080 takes 6,220,800 bytes. A film's frame must fit the bound
  // because films have no path that writes a frame in parts.
  const std::size_t frameBytes = std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (film && frameBytes > Recording.MostBytes) {
    Reason = Lang("Klatka filmu może mieć najwyżej ", "A film's frame can hold at most ") +
             std::to_string(Recording.MostBytes >> 20) + Lang(" MiB pikseli", " MiB of pixels");
    return false;
  }
  bool made = false;
  if (!film) {
    std::error_code error;
    // Asked before the folder is created, so that only a folder made here is removed when no frame
    // gets written.
    made = !std::filesystem::exists(Recording.Folder, error);
    std::filesystem::create_directories(Recording.Folder, error);
    if (error) {
      Reason = Lang("Nie można utworzyć folderu (", "Cannot make the folder (") + error.message() + ")";
      return false;
    }
  }
  // Frame k's moment: the view Views gives, or the timers moved on to
  // (k - 1) / FramesPerSecond seconds after frame 1, in their 10 ms ticks.
  const int fps = std::clamp(Recording.FramesPerSecond, 1, 1000);
  const auto pose = [&](int frame) {
    if (Recording.Views) return Form.ApplyView(Recording.Views(frame), &Reason);
    // Counted from frame 1 each time, so rounding does not add up: at 30 frames a second, frames 1
    // to 4 fall on ticks 0, 3, 6 and 10, giving steps of 3, 3 and 4. Above 100 a second some
    // neighbouring frames share a tick and the timers do not move between them. Frame 1 is taken
    // as the viewer stands.
    const auto tick_of = [fps](int k) { return static_cast<long long>(k - 1) * 100 / fps; };
    for (long long t = tick_of(frame - 1); frame > 1 && t < tick_of(frame); ++t)
      if (!Tick()) {
        Reason = Lang("Zegar nie rusza dalej", "The clock does not move on");
        return false;
      }
    return true;
  };
  // Fewer than four frames in the bound: the one being drawn, the one
  // waiting and those being written would hold too much.
  if (!film && frameBytes > Recording.MostBytes / 4) {
    // Never whole in memory: each frame drawn in tiles and written band by
    // band as it is drawn, one after the other.
    int written = 0;
    for (int frame = 1; frame <= Recording.Frames; ++frame) {
      if (!pose(frame)) break;
      const std::string path = Recording.Folder + "/" + FrameFileName(frame);
      const TPngWriteResult result = WritePicture(Form, path, width, height, Recording.Supersample, false);
      if (!result.Ok()) {
        Reason = PngErrorText(result.Error, result.Detail) + ": " + path;
        break;
      }
      ++written;
      if (Progress) Progress(written, Recording.Frames);
    }
    if (made && written == 0) rmdir(Recording.Folder.c_str());
    return Reason.empty() && written == Recording.Frames;
  }
  std::unique_ptr<TRecorder> recorder;
  if (film) {
    recorder = std::make_unique<TFilmRecorder>(Recording.Folder, format, fps, Recording.MostBytes);
  } else {
    auto frames = std::make_unique<TFrameRecorder>(Recording.Folder, Recording.Writers, 0, Recording.MostBytes);
    frames->RemoveEmptyFolder = made;
    recorder = std::move(frames);
  }
  // Leaving this loop early still leads to Finish, so the frames already queued are written.
  for (int frame = 1; frame <= Recording.Frames; ++frame) {
    if (!pose(frame)) break;
    // An empty picture means the capture failed, with the cause in Reason.
    TOstrelImage image = CapturePicture(Form, width, height, Recording.Supersample, {}, &Reason);
    if (image.Empty()) break;
    if (!recorder->Add(std::move(image), Form.View())) break;
    // Writing runs behind drawing, so this count lags the frames added; the call after Finish
    // reports the full one.
    if (Progress) Progress(recorder->Written(), Recording.Frames);
  }
  recorder->Finish();
  // Read only after Finish, since a frame can still fail while the queue empties.
  if (recorder->Failed()) Reason = recorder->Reason();
  if (Progress && Reason.empty()) Progress(recorder->Written(), Recording.Frames);
  return Reason.empty() && recorder->Written() == Recording.Frames;
}

// --- Ctrl+R in a viewer -----------------------------------------------------------

namespace {
// How often the caption shows the count while recording.
constexpr unsigned kRecordingCaptionInterval = 250;
}  // namespace

// Starts a recording, or stops the running one. A new one needs a free name in the pictures
// folder; only then is the recorder made and the caption's timer started.
void TOstrel::ToggleRecording() {
  if (FRecorder) {
    StopRecording(true);
    return;
  }
  const std::string pictures = PicturesFolder();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const char* ending = RecordingFormat == TRecordingFormat::Ffv1   ? ".mkv"
                       : RecordingFormat == TRecordingFormat::H264 ? ".mp4"
                       : RecordingFormat == TRecordingFormat::Vp9  ? ".webm"
                                                                   : nullptr;
  std::string folder;
  // Stands when there is no pictures folder: the loop does not run, and the error is reported
  // below.
  int error = ENOENT;
  // A new folder or film each time: never into an earlier recording's.
  for (int attempt = 1; !pictures.empty() && attempt <= 1000; ++attempt) {
    folder = pictures + "/" + RecordingFolderName(program_invocation_short_name, local, attempt);
    if (ending) {
      folder += ending;
      struct stat st {};
      // A film's file is not created yet, so its name is only looked up. With lstat a symbolic
      // link counts as taken even when its target is gone. A folder needs no lookup: mkdir both
      // tests and claims the name.
      error = lstat(folder.c_str(), &st) == 0 ? EEXIST : errno == ENOENT ? 0 : errno;
      if (error == 0 && !VideoFilesBuiltIn()) error = ENOTSUP;
    } else {
      error = mkdir(folder.c_str(), 0777) == 0 ? 0 : errno;
    }
    // Only a taken name is worth another number; other errors would come back each time. After
    // 1000 taken names EEXIST remains and is reported.
    if (error != EEXIST) break;
  }
  if (error != 0) {
    MessageBox(Handle(),
               Lang("Nie udało się rozpocząć nagrywania\n", "Could not start recording\n") + folder + "\n" +
                   (error == ENOTSUP
                        ? RecordingFolderError(folder)
                        : PngErrorText(TPngError::CannotWrite,
                                       pictures.empty() ? Lang("brak folderu domowego (HOME)", "no home folder (HOME)")
                                                        : std::strerror(error))),
               "TOstrel", MB_OK | MB_ICONERROR);
    return;
  }
  if (ending) {
    // FRecorder is a plain pointer that owns the recorder; StopRecording deletes it.
    FRecorder = MakeRecorder(folder, 100).release();
  } else {
    auto* frames = new TFrameRecorder(folder);
    frames->RemoveEmptyFolder = true;  // a recording of no frame leaves nothing
    FRecorder = frames;
  }
  FCaptionBeforeRecording = Caption();
  // Made for the first recording and kept: StopRecording only switches it off.
  if (!FRecordingTimer) {
    FRecordingTimer = new TTimer(this);
    FRecordingTimer->SetInterval(kRecordingCaptionInterval);
    FRecordingTimer->OnTimer = [this](TObject*) { RecordingTimerTick(); };
  }
  FRecordingTimer->SetEnabled(true);
  SetCaption(Lang("Nagrywanie: ", "Recording: ") + FramesText(0));
}

// Needs a running recorder, which it uses without a test. Add may wait for room, so presenting
// slows down to the writers' speed rather than losing frames.
void TOstrel::RecordPresentedFrame() {
  TOstrelImage image;
  // ReadDrawnFrame fills the picture FCapture points to. The earlier pointer is put back at once,
  // as the local picture is gone when this returns.
  TOstrelImage* const capture = std::exchange(FCapture, &image);
  ReadDrawnFrame();
  FCapture = capture;
  if (image.Empty()) return;
  if (!FRecorder->Add(std::move(image), View())) StopRecording(true);
}

void TOstrel::RecordingTimerTick() {
  if (!FRecorder) return;
  // Frames fail on the writers' threads, so the tick also looks for a failure and ends the
  // recording even if no further frame is presented.
  if (FRecorder->Failed()) {
    StopRecording(true);
    return;
  }
  SetCaption(Lang("Nagrywanie: ", "Recording: ") + FramesText(FRecorder->Written()));
}

void TOstrel::StopRecording(bool Tell) {
  if (!FRecorder) return;
  // Cleared first, so a call that arrives while this one finishes or shows its message finds no
  // recording and returns.
  TRecorder* recorder = std::exchange(FRecorder, nullptr);
  if (FRecordingTimer) FRecordingTimer->SetEnabled(false);
  recorder->Finish();  // the frames queued are written first
  // Taken after Finish, when they are final, and before the recorder is deleted.
  const int written = recorder->Written();
  const bool failed = recorder->Failed();
  const std::string reason = recorder->Reason(), folder = recorder->Folder();
  delete recorder;
  if (!Tell) return;
  SetCaption(FCaptionBeforeRecording);
  // A failed folder recording can keep the frames before the failure, so it is told apart from one
  // that left nothing; a failed film reports 0 frames and comes here.
  if (failed && written == 0)
    MessageBox(Handle(),
               Lang("Nagrywanie przerwane: ", "Recording stopped: ") + reason +
                   Lang("\nNie zapisano żadnej klatki", "\nNo frame was written"),
               "TOstrel", MB_OK | MB_ICONERROR);
  else if (failed)
    MessageBox(Handle(),
               Lang("Nagrywanie przerwane: ", "Recording stopped: ") + reason + Lang("\nZapisano ", "\nWritten ") +
                   FramesText(written) + Lang(" w ", " in ") + folder,
               "TOstrel", MB_OK | MB_ICONERROR);
  else if (written == 0)
    ShowCaptionNotice(Lang("Nie nagrano żadnej klatki", "No frame was recorded"));  // and no folder is left
  else
    ShowCaptionNotice(Lang("Nagranie zapisane: ", "Recording written: ") + FramesText(written) + Lang(" w ", " in ") +
                      folder);
}
