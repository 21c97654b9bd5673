// Recordings: numbered frames of the spin, the same bytes on every run; a
// bounded queue that makes the user-interface thread wait rather than drop
// a frame; a disk that fills ends the recording with the frames written
// kept and no partial file; Ctrl+R in a viewer.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OstrelTesting.h"
#include "OstrelTestingGTest.h"
#include "Unit1.h"
#include "ViewSupport.h"
#include "pictures/OstrelRecording.h"
#include "pictures/PngFile.h"
#include "pictures/SnapshotView.h"

namespace {

TEST(Recording, CountsFramesInPolish) {
  const std::pair<int, const char*> cases[] = {
      {0, "0 klatek"},     {1, "1 klatka"},     {2, "2 klatki"},       {4, "4 klatki"},
      {5, "5 klatek"},     {12, "12 klatek"},   {14, "14 klatek"},     {22, "22 klatki"},
      {112, "112 klatek"}, {120, "120 klatek"}, {1003, "1003 klatki"},
  };
  for (const auto& [count, text] : cases) EXPECT_EQ(FramesText(count), text);
}

TEST(Recording, NamesItsFolderAndFrames) {
  std::tm time{};
  time.tm_year = 126;
  time.tm_mon = 11;
  time.tm_mday = 26;
  time.tm_hour = 7;
  time.tm_min = 5;
  time.tm_sec = 9;
  EXPECT_EQ(RecordingFolderName("ostrel-demo", time, 1), "ostrel-demo-2026-12-26-070509");
  EXPECT_EQ(RecordingFolderName("ostrel-demo", time, 3), "ostrel-demo-2026-12-26-070509-3");
  EXPECT_EQ(FrameFileName(1), "000001.png");
  EXPECT_EQ(FrameFileName(123456), "123456.png");
}

std::string Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The demo's start-up spin recorded through the kit's clock.
bool RecordDemo(const std::string& folder, int frames, std::string& reason, int writers = 0) {
  TViewerHost host;
  TTestViewer demo = host.Create<TForm1>(200, 150);
  if (!demo.Check()) {
    reason = demo.Check().Message;
    return false;
  }
  TSpinRecording recording;
  recording.Folder = folder;
  recording.Frames = frames;
  recording.Writers = writers;
  return RecordSpin(
      *demo.Form(), recording, [&] { return static_cast<bool>(host.Advance(10)); }, {}, reason);
}

TEST(Recording, WritesFrameAfterFrameOfTheSpinTheSameOnEveryRun) {
  TTempFolder folder;
  std::string reason;
  ASSERT_TRUE(RecordDemo(folder.Path + "/first", 12, reason)) << reason;
  ASSERT_TRUE(RecordDemo(folder.Path + "/second/made/too", 12, reason)) << reason;
  std::vector<std::string> names;
  for (int k = 1; k <= 12; ++k) names.push_back(FrameFileName(k));
  ASSERT_EQ(FilesIn(folder.Path + "/first"), names);
  ASSERT_EQ(FilesIn(folder.Path + "/second/made/too"), names);
  std::string previous;
  for (int k = 1; k <= 12; ++k) {
    SCOPED_TRACE(k);
    const std::string first = folder.Path + "/first/" + FrameFileName(k);
    EXPECT_EQ(Bytes(first), Bytes(folder.Path + "/second/made/too/" + FrameFileName(k)));
    EXPECT_NE(Bytes(first), previous);  // the spin moves on
    previous = Bytes(first);
    // Frame k after k - 1 ticks of the start-up spin: 1 degree of Phi and
    // 0.1 of Theta a tick.
    const TPngReadResult png = ReadPngFile(first);
    ASSERT_TRUE(png.Ok()) << png.Detail;
    const std::string* text = FindPngText(png, kSnapshotViewChunk);
    ASSERT_NE(text, nullptr);
    TOstrelView view;
    ASSERT_TRUE(TOstrelView::FromText(*text, view, reason)) << reason;
    EXPECT_NEAR(view.Phi, static_cast<float>(k - 1), 1e-3);
    EXPECT_NEAR(view.Theta, 0.1f * static_cast<float>(k - 1), 1e-3);
  }
}

TEST(Recording, RefusesAFolderThatHoldsAnything) {
  TTempFolder folder;
  WriteText(folder.Path + "/old.png", "a file of before");
  WriteText(folder.Path + "/file", "not a folder");
  const std::pair<std::string, const char*> cases[] = {{folder.Path, "Folder nie jest pusty"},
                                                       {folder.Path + "/file", "To nie jest folder"}};
  for (const auto& [where, why] : cases) {
    SCOPED_TRACE(where);
    EXPECT_EQ(RecordingFolderError(where), why);
    std::string reason;
    EXPECT_FALSE(RecordDemo(where, 3, reason));
    EXPECT_EQ(reason, why);
  }
  EXPECT_EQ(FilesIn(folder.Path), (std::vector<std::string>{"file", "old.png"}));
  EXPECT_EQ(RecordingFolderError(folder.Path + "/missing"), "");
}

// A frame whose pixels say its number.
TOstrelImage NumberedFrame(int number) {
  TOstrelImage image;
  image.Width = 8;
  image.Height = 4;
  image.Pixels.assign(std::size_t{8} * 4 * 3, static_cast<std::uint8_t>(number));
  return image;
}

TEST(Recording, WaitsForSlowWritersAndLosesNoFrame) {
  TTempFolder folder;
  constexpr int kFrames = 10, kQueue = 2;
  std::mutex gate;
  gate.lock();  // the writer stops before its first frame until let go
  {
    TFrameRecorder recorder(folder.Path, 1, kQueue);
    std::atomic<int> mostAhead = 0;
    recorder.BeforeWrite = [&](int number) {
      if (number == 1) {
        const std::lock_guard wait(gate);
      }
      mostAhead = std::max(mostAhead.load(), recorder.Added() - number);
    };
    std::thread ui([&] {
      for (int k = 1; k <= kFrames; ++k) ASSERT_TRUE(recorder.Add(NumberedFrame(k), {}));
    });
    // The writer holds frame 1 and the queue two more: the adding thread
    // can give no fourth until the writer goes on.
    while (recorder.Added() < 1 + kQueue) std::this_thread::yield();
    bool held = true;
    for (int i = 0; i < 1000; ++i) {
      held = held && recorder.Added() == 1 + kQueue;
      std::this_thread::yield();
    }
    gate.unlock();
    EXPECT_TRUE(held);
    ui.join();
    recorder.Finish();
    EXPECT_FALSE(recorder.Failed()) << recorder.Reason();
    EXPECT_EQ(recorder.Written(), kFrames);
    EXPECT_LE(mostAhead.load(), kQueue);
  }
  ASSERT_EQ(FilesIn(folder.Path).size(), static_cast<std::size_t>(kFrames));
  for (int k = 1; k <= kFrames; ++k) {
    const TPngReadResult png = ReadPngFile(folder.Path + "/" + FrameFileName(k));
    ASSERT_TRUE(png.Ok()) << k;
    EXPECT_EQ(png.Image.Pixels, NumberedFrame(k).Pixels) << k;
  }
}

// The queue is bounded in bytes too: with room for two frames' pixels, the
// writer holding one and one queued, a third waits; a frame larger than
// the bound is taken alone.
TEST(Recording, HoldsNoMoreBytesThanItsBound) {
  TTempFolder folder;
  const std::size_t frame = NumberedFrame(1).Pixels.size();
  std::mutex gate;
  gate.lock();
  {
    TFrameRecorder recorder(folder.Path, 1, 100, 2 * frame);
    recorder.BeforeWrite = [&](int number) {
      if (number == 1) const std::lock_guard wait(gate);
    };
    std::thread ui([&] {
      for (int k = 1; k <= 5; ++k) ASSERT_TRUE(recorder.Add(NumberedFrame(k), {}));
    });
    while (recorder.Added() < 2) std::this_thread::yield();
    bool held = true;
    for (int i = 0; i < 1000; ++i) {
      held = held && recorder.Added() == 2;
      std::this_thread::yield();
    }
    gate.unlock();
    EXPECT_TRUE(held);
    ui.join();
    TOstrelImage large = NumberedFrame(6);
    large.Height = 12;
    large.Pixels.resize(3 * frame, 6);
    EXPECT_TRUE(recorder.Add(std::move(large), {}));
    recorder.Finish();
    EXPECT_EQ(recorder.Written(), 6);
  }
  EXPECT_EQ(FilesIn(folder.Path).size(), 6u);
}

// A write that fails while other writers have finished later frames: those
// go, so that the folder holds 1 to N with no gap, and Written counts them.
TEST(Recording, AFailedFrameLeavesNoGapAfterIt) {
  TTempFolder folder;
  {
    TFrameRecorder recorder(folder.Path, 4, 8);
    recorder.BeforeWrite = [&](int number) {
      if (number != 3) return;
      // Frame 3 cannot be written (its name is taken by a folder), and
      // fails only once 4 and 5 are in place.
      mkdir((folder.Path + "/" + FrameFileName(3)).c_str(), 0700);
      const auto there = [&](int k) { return access((folder.Path + "/" + FrameFileName(k)).c_str(), F_OK) == 0; };
      for (int i = 0; i < 20000 && !(there(4) && there(5)); ++i) usleep(100);
    };
    for (int k = 1; k <= 5; ++k) ASSERT_TRUE(recorder.Add(NumberedFrame(k), {}));
    recorder.Finish();
    EXPECT_TRUE(recorder.Failed());
    EXPECT_EQ(recorder.Written(), 2);
    EXPECT_NE(recorder.Reason().find(FrameFileName(3)), std::string::npos) << recorder.Reason();
  }
  rmdir((folder.Path + "/" + FrameFileName(3)).c_str());
  EXPECT_EQ(FilesIn(folder.Path), (std::vector<std::string>{FrameFileName(1), FrameFileName(2)}));
}

// A frame of more bytes than a recording holds is drawn and written band by
// band, as a snapshot: the same pixels as a recording held whole.
TEST(Recording, FramesLargerThanTheBoundGoBandByBand) {
  TTempFolder folder;
  const auto record = [&](const std::string& name, std::size_t mostBytes) {
    TViewerHost host;
    TTestViewer demo = host.Create<TForm1>(200, 150);
    EXPECT_TRUE(demo.Check()) << demo.Check().Message;
    TSpinRecording recording;
    recording.Folder = folder.Path + "/" + name;
    recording.Frames = 3;
    recording.MostBytes = mostBytes;
    std::string reason;
    EXPECT_TRUE(RecordSpin(
        *demo.Form(), recording, [&] { return static_cast<bool>(host.Advance(10)); }, {}, reason))
        << reason;
  };
  record("whole", kRecordingBytes);
  record("bands", 4000);
  for (int k = 1; k <= 3; ++k) {
    const TPngReadResult whole = ReadPngFile(folder.Path + "/whole/" + FrameFileName(k));
    const TPngReadResult bands = ReadPngFile(folder.Path + "/bands/" + FrameFileName(k));
    ASSERT_TRUE(whole.Ok() && bands.Ok()) << k;
    EXPECT_TRUE(whole.Image.Pixels == bands.Image.Pixels) << k;
  }
}

TEST(Recording, FinishesTheQueuedFramesWhenItEnds) {
  TTempFolder folder;
  {
    TFrameRecorder recorder(folder.Path, 2, 50);
    for (int k = 1; k <= 30; ++k) ASSERT_TRUE(recorder.Add(NumberedFrame(k), {}));
  }  // ended at once, with frames still queued
  EXPECT_EQ(FilesIn(folder.Path).size(), 30u);
}

// A small tmpfs at the folder.
bool MountSmallDisk(const std::string& where, const char* size) {
  return geteuid() == 0 && mount("tmpfs", where.c_str(), "tmpfs", 0, size) == 0;
}

TEST(Recording, AFullDiskEndsItKeepingTheFramesWrittenAndNoPartialFile) {
  TTempFolder folder;
  const std::string disk = folder.Path + "/disk";
  mkdir(disk.c_str(), 0700);
  if (!MountSmallDisk(disk, "size=200k")) GTEST_SKIP() << "the full disk needs root, to mount a small tmpfs";
  std::string reason;
  EXPECT_FALSE(RecordDemo(disk + "/spin", 200, reason, 1));
  EXPECT_EQ(reason.rfind("Nie można zapisać pliku", 0), 0u) << reason;
  const std::vector<std::string> files = FilesIn(disk + "/spin");
  EXPECT_FALSE(files.empty());
  EXPECT_LT(files.size(), 200u);
  // Only whole frames, numbered from 1 without a gap.
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i], FrameFileName(static_cast<int>(i + 1)));
    EXPECT_TRUE(ReadPngFile(disk + "/spin/" + files[i]).Ok()) << files[i];
  }
  umount2(disk.c_str(), MNT_DETACH);
}

// Ctrl+R in a viewer, with HOME in the test's folder (no pictures folder:
// HOME).
class RecordingKey : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearRecordedBoxes();
    form = MakeForm<TViewForm>();
  }
  void CtrlR() { Press(form->WindowId(), SDLK_r, SDL_SCANCODE_R, KMOD_LCTRL); }
  // Frames drawn and presented, each of another colour.
  void DrawFrames(int count) {
    for (int i = 0; i < count; ++i) form->SetKolorTla(static_cast<TColor>(0x101010 * (i + 1)));
  }
  std::string OnlyFolder() {
    const std::vector<std::string> entries = FilesIn(folder.Path);
    return entries.size() == 1 ? folder.Path + "/" + entries[0] : "";
  }
  TTempFolder folder;
  TEnvironment home{"HOME", folder.Path};
  TEnvironment config{"XDG_CONFIG_HOME", std::nullopt};
  std::unique_ptr<TViewForm> form;
};

TEST_F(RecordingKey, StartsAndStopsRecordingEveryPresentedFrame) {
  CtrlR();
  const std::string recording = OnlyFolder();
  ASSERT_FALSE(recording.empty());
  const std::string name = recording.substr(folder.Path.size() + 1);
  EXPECT_EQ(name.rfind(std::string(program_invocation_short_name) + "-", 0), 0u) << name;
  EXPECT_EQ(form->Caption(), "Nagrywanie: 0 klatek");
  const int first = form->Frames;
  DrawFrames(5);
  const int drawn = form->Frames - first;
  CtrlR();
  const std::vector<std::string> files = FilesIn(recording);
  ASSERT_EQ(files.size(), static_cast<std::size_t>(drawn));
  for (int k = 1; k <= drawn; ++k) EXPECT_EQ(files[static_cast<std::size_t>(k - 1)], FrameFileName(k));
  // The last file is the last frame presented.
  const TPngReadResult last = ReadPngFile(recording + "/" + files.back());
  ASSERT_TRUE(last.Ok());
  EXPECT_EQ(last.Image.Pixels, form->CaptureFrame().Pixels);
  EXPECT_EQ(form->Caption(), "Nagranie zapisane: " + FramesText(drawn) + " w " + recording);
  // Nothing more once stopped.
  DrawFrames(2);
  EXPECT_EQ(FilesIn(recording).size(), files.size());
  EXPECT_TRUE(RecordedBoxes().empty());
}

TEST_F(RecordingKey, ClosingTheViewerFinishesTheFramesQueued) {
  CtrlR();
  const std::string recording = OnlyFolder();
  ASSERT_FALSE(recording.empty());
  const int first = form->Frames;
  DrawFrames(20);
  const int drawn = form->Frames - first;
  form.reset();
  EXPECT_EQ(FilesIn(recording).size(), static_cast<std::size_t>(drawn));
}

// A disk too full for a single frame: the box says so, and the recording
// leaves no folder, nor a temporary file.
TEST_F(RecordingKey, ARecordingOfNoFrameLeavesNoFolder) {
  const std::string disk = folder.Path + "/disk";
  mkdir(disk.c_str(), 0700);
  if (!MountSmallDisk(disk, "size=64k")) GTEST_SKIP() << "the full disk needs root, to mount a small tmpfs";
  {
    std::ofstream filler(disk + "/.filler", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && filler.write(block.data(), static_cast<std::streamsize>(block.size())); ++i) {
    }
  }
  const TEnvironment onDisk("HOME", disk);
  CtrlR();
  ASSERT_EQ(FilesIn(disk).size(), 2u);
  for (int i = 0; i < 400 && RecordedBoxes().empty(); ++i) DrawFrames(1);
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_NE(RecordedBoxes()[0].Text.find("Nie zapisano żadnej klatki"), std::string::npos) << RecordedBoxes()[0].Text;
  EXPECT_EQ(FilesIn(disk), std::vector<std::string>{".filler"});
  umount2(disk.c_str(), MNT_DETACH);
}

TEST_F(RecordingKey, AFullDiskEndsTheRecordingWithABox) {
  const std::string disk = folder.Path + "/disk";
  mkdir(disk.c_str(), 0700);
  if (!MountSmallDisk(disk, "size=16k")) GTEST_SKIP() << "the full disk needs root, to mount a small tmpfs";
  const TEnvironment onDisk("HOME", disk);
  CtrlR();
  const std::vector<std::string> entries = FilesIn(disk);
  ASSERT_EQ(entries.size(), 1u);
  const std::string recording = disk + "/" + entries[0];
  // Until the writers fail and the viewer sees it, at a frame or a tick.
  for (int i = 0; i < 400 && RecordedBoxes().empty(); ++i) DrawFrames(1);
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_NE(RecordedBoxes()[0].Text.find("Nagrywanie przerwane: Nie można zapisać pliku"), std::string::npos)
      << RecordedBoxes()[0].Text;
  for (const std::string& file : FilesIn(recording))
    EXPECT_TRUE(ReadPngFile(recording + "/" + file).Ok()) << file;  // no partial file
  // Stopped: no more frames, no more boxes.
  const std::size_t kept = FilesIn(recording).size();
  DrawFrames(3);
  EXPECT_EQ(FilesIn(recording).size(), kept);
  EXPECT_EQ(RecordedBoxes().size(), 1u);
  umount2(disk.c_str(), MNT_DETACH);
}

}  // namespace
