// Recordings: frames written as numbered PNG files (000001.png, ...) by
// writer threads from a bounded queue, or as one film; and the spin, a
// turntable or a camera path recorded frame by frame without a display's
// time. Internal to the framework (not installed); the
// suites test it directly.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Ostrel.h"
#include "pictures/OstrelTiles.h"
#include "pictures/OstrelVideo.h"
#include "pictures/RecordingFolder.h"

// "1 klatka", "3 klatki", "120 klatek": a count of frames in words.
std::string FramesText(int Count);

// A recording's folder name: "<program>-YYYY-MM-DD-HHMMSS" for the first
// (Attempt 1), "...-HHMMSS-2", "-3", ... for the next.
std::string RecordingFolderName(std::string_view Program, const std::tm& Time, int Attempt);

// A frame's file name: "000001.png" for Number 1.
std::string FrameFileName(int Number);

// The most bytes of pixels a recording holds at once: the frames queued and
// those being written. A frame larger than that is never held whole
// (RecordSpin draws and writes it band by band).
inline constexpr std::size_t kRecordingBytes = std::size_t{256} << 20;

// Where a recording's frames go, in the order given: numbered PNG files in a
// folder (TFrameRecorder) or one film (TFilmRecorder).
class TRecorder {
 public:
  virtual ~TRecorder() = default;
  // Queues the next frame, waiting while the queue is full. False, and
  // nothing queued, once a write has failed or after Finish.
  virtual bool Add(TOstrelImage Frame, const TOstrelView& View) = 0;
  // Waits until every frame queued is written (or a write failed); Add
  // takes nothing after it.
  virtual void Finish() = 0;
  // The folder, or the film's file.
  virtual const std::string& Folder() const = 0;
  // The frames given so far.
  virtual int Added() const = 0;
  // The frames written so far: in the folder 1 to Written(), with no gap;
  // in a film, those encoded (and the film's once Finish has moved it into
  // place).
  virtual int Written() const = 0;
  // Whether a write failed, and why (in the viewer's language).
  virtual bool Failed() const = 0;
  virtual std::string Reason() const = 0;
};

// Writes the frames given to it into a folder as FrameFileName(1), (2), ...
// each as a snapshot is written (the view in its text chunk; a temporary
// file moved into place, never over an existing file). Frames are numbered
// in the order given and encoded on writer threads; at most QueueLength
// frames wait, and no more than QueueBytes of pixels are held (queued and
// being written; one frame whatever its size), and Add waits while either
// is reached, so none is ever dropped. The first write that fails stops the
// recording: nothing more is written, and the folder holds frames 1 to N
// with no gap (a later frame another writer finished is removed) and no
// partial file. Losing the display finishes it as Finish does, before the
// process ends.
class TFrameRecorder final : public TRecorder {
 public:
  // Writers 0: one for each core this process may use. QueueLength 0: two
  // for each writer.
  explicit TFrameRecorder(std::string Folder, int Writers = 0, int QueueLength = 0,
                          std::size_t QueueBytes = kRecordingBytes);
  // Finish, then the threads end.
  ~TFrameRecorder() override;
  TFrameRecorder(const TFrameRecorder&) = delete;
  TFrameRecorder& operator=(const TFrameRecorder&) = delete;

  bool Add(TOstrelImage Frame, const TOstrelView& View) override;
  // With RemoveEmptyFolder, a folder left without a frame is removed.
  void Finish() override;
  const std::string& Folder() const override { return FFolder; }
  int Added() const override;
  int Written() const override;
  bool Failed() const override;
  std::string Reason() const override;

  // Called on a writer thread before frame Number is written; for tests
  // that make the writers slow.
  std::function<void(int Number)> BeforeWrite;
  // Whether Finish removes the folder when it holds no frame (one the
  // recording made for itself).
  bool RemoveEmptyFolder = false;

 private:
  struct TFrame {
    int Number = 0;
    TOstrelImage Image;
    TOstrelView View;
  };
  void Writer();
  // A frame's write came to an end (the lock held).
  void Done(int Number, bool Ok, const std::string& Reason);

  const std::string FFolder;
  std::size_t FQueueLength;
  const std::size_t FQueueBytes;
  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<TFrame> FQueue;
  std::size_t FBytes = 0;  // of the frames queued and being written
  int FAdded = 0, FWritten = 0, FBusy = 0;
  int FFailedAt = 0;        // the first frame whose write failed; 0: none
  std::set<int> FInFolder;  // the frames written, all before FFailedAt
  bool FFinishing = false, FFailed = false, FFolderChecked = false;
  std::string FReason;
  std::vector<std::thread> FWriters;
  int FDisplayLostHook = 0;
};

// Encodes the frames given to it, in order, into one film (TVideoWriter) on
// a thread of its own, from a queue that holds at most QueueBytes of pixels
// (one frame whatever its size). The film takes the first frame's size; a
// frame of another size ends the recording as Finish does, the frames
// before it kept. A failed write ends it with no file left. Losing the
// display finishes it as Finish does, before the process ends.
class TFilmRecorder final : public TRecorder {
 public:
  TFilmRecorder(std::string Path, TVideoFormat Format, int FramesPerSecond, std::size_t QueueBytes = kRecordingBytes);
  ~TFilmRecorder() override;
  TFilmRecorder(const TFilmRecorder&) = delete;
  TFilmRecorder& operator=(const TFilmRecorder&) = delete;

  bool Add(TOstrelImage Frame, const TOstrelView& View) override;
  void Finish() override;
  const std::string& Folder() const override { return FPath; }
  int Added() const override;
  int Written() const override;
  bool Failed() const override;
  std::string Reason() const override;

 private:
  void Encoder();

  const std::string FPath;
  const TVideoFormat FFormat;
  const int FFramesPerSecond;
  const std::size_t FQueueBytes;
  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<TOstrelImage> FQueue;
  std::size_t FBytes = 0;  // of the frames queued and being encoded
  int FAdded = 0, FWritten = 0;
  int FWidth = 0, FHeight = 0;  // the first frame's
  bool FFinishing = false, FFailed = false, FDone = false;
  std::string FReason;
  std::thread FThread;
  int FDisplayLostHook = 0;
};

// A recorder for a target: a film where the name ends in a film's ending
// (VideoFormatOf), else a folder of numbered PNG files.
std::unique_ptr<TRecorder> MakeRecorder(const std::string& Target, int FramesPerSecond,
                                        std::size_t QueueBytes = kRecordingBytes);

// What RecordSpin records.
struct TSpinRecording {
  // A folder, made if missing and refused when it holds anything; or a film
  // (a name VideoFormatOf knows), refused when there is a file of its name.
  std::string Folder;
  int Frames = 1;             // how many, 1 or more
  int Width = 0, Height = 0;  // the pictures' size; 0: the window's
  int Supersample = 1;
  int Writers = 0;  // as TFrameRecorder takes it
  // The most bytes of pixels held: frames of more than a quarter of it are
  // drawn and written band by band, one at a time, as a snapshot is;
  // smaller ones go through a TFrameRecorder that holds at most this many.
  std::size_t MostBytes = kRecordingBytes;
  // A film's frames a second; with no Views also the spin's: frame k comes
  // (k - 1) / FramesPerSecond seconds of the timers after frame 1.
  int FramesPerSecond = 100;
  // When set, the view of frame k (1 to Frames), shown before it is drawn,
  // in place of the timers' moves.
  std::function<TOstrelView(int Frame)> Views;
};

// Records the view as the timers move it: frame k after the calls of Tick
// (each the timers' 10 ms step) that make up (k - 1) / FramesPerSecond
// seconds, or the views Recording.Views gives, each frame drawn as
// CaptureFrame draws a picture of that size. Progress gets the frames written and the
// count after each. False, with Reason (Polish), when the folder is
// refused, a frame cannot be drawn, a write fails or Tick does; a folder it
// made is removed again when no frame is in it.
bool RecordSpin(TOstrel& Form, const TSpinRecording& Recording, const std::function<bool()>& Tick,
                const TTileProgress& Progress, std::string& Reason);
