// Films and camera paths from the command line: --turntable, --path with
// --loop, --fps and --record into a film, as ParseViewerOptions reads them
// and as ApplyViewerOptions records them with a real viewer: the frames'
// views, identical reruns, a lossless film equal to the PNG frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OstrelCameraPath.h"
#include "OstrelOptions.h"
#include "OstrelTesting.h"
#include "OstrelTestingGTest.h"
#include "ViewSupport.h"
#include "pictures/OstrelRecording.h"
#include "pictures/OstrelVideo.h"
#include "pictures/PngFile.h"
#include "pictures/SnapshotView.h"

namespace {

// The name here is also the argv[0] that Parse puts in front, so parsing and applying see the same
// program.
TViewerProgram Program() {
  TViewerProgram program;
  program.Name = "widok";
  return program;
}

// Puts the program name in front and hands over argc and argv as main would. The insert has to
// come before the pointers are taken: argv points into the strings of args, and moving them
// afterwards would leave it dangling.
TOptionsResult Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "widok");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseViewerOptions(static_cast<int>(argv.size()), argv.data(), Program());
}

// A file that can't be opened reads as an empty string, so two missing films would compare equal;
// the film test asserts that both recordings succeeded before it compares them.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TOstrelView At(float R, float Phi, float Theta) {
  TOstrelView view;
  view.R = R;
  view.Phi = Phi;
  view.Theta = Theta;
  return view;
}

// Reads back the view stored with a PNG frame, which is how the tests learn where the camera stood
// for it. A failed read is reported but doesn't stop the test.
TOstrelView StoredView(const std::string& path) {
  TOstrelView view;
  std::string reason;
  EXPECT_TRUE(ReadSnapshotView(path, view, reason)) << path << ": " << reason;
  return view;
}

class Films : public ::testing::Test {
 protected:
  void SetUp() override {
    form = MakeForm<TViewForm>();
    form->ApplyView(At(9, 100, 5));
    TCameraPath path;
    path.Seconds = 3;
    path.Views = {At(9, 0, 0), At(11, 90, 20), At(9, 200, -10)};
    pathFile = folder.Path + "/tour.path";
    WriteText(pathFile, path.ToText());
  }
  std::unique_ptr<TViewForm> form;
  TTempFolder folder;
  std::string pathFile;
};

TEST_F(Films, TheOptionsAreReadAndBadLinesRefused) {
  const TOptionsResult read =
      Parse({"--record", folder.Path + "/f.mkv", "--path", pathFile, "--loop", "--frames", "9", "--fps", "25"});
  ASSERT_TRUE(read.Run) << read.Error;
  ASSERT_TRUE(read.Options.Path);
  EXPECT_EQ(read.Options.Path->Views.size(), 3u);
  EXPECT_TRUE(read.Options.Loop);
  EXPECT_EQ(read.Options.FramesPerSecond, 25);
  EXPECT_EQ(Parse({"--record", folder.Path + "/t", "--turntable", "36"}).Options.Turntable, 36);

  WriteText(folder.Path + "/taken.mp4", "x");
  WriteText(folder.Path + "/bad.path", "ostrel-path/1 seconds=0\n");
  const std::vector<std::vector<std::string>> refused = {
      {"--turntable", "36"},                                                     // no --record
      {"--record", folder.Path + "/a", "--turntable", "0"},                      // no frames
      {"--record", folder.Path + "/a", "--turntable", "4", "--frames", "4"},     // both counts
      {"--record", folder.Path + "/a", "--turntable", "4", "--spin", "1,0"},     // a turntable spins itself
      {"--record", folder.Path + "/a", "--turntable", "4", "--path", pathFile},  // and follows no path
      {"--path", pathFile, "--spin", "1,0"},                                     // a path ends the spin
      {"--path", pathFile, "--snapshot", folder.Path + "/s.png"},                // a picture is no path
      {"--loop"},                                                                // without --path
      {"--path", pathFile, "--loop=1"},                                          // a switch
      {"--path", pathFile, "--loop", "--loop"},                                  // twice
      {"--path", folder.Path + "/bad.path"},                                     // a bad path
      {"--path", folder.Path + "/missing.path"},                                 // no file
      {"--path", folder.Path},                                                   // a folder
      {"--fps", "25"},                                                           // without --record
      {"--record", folder.Path + "/a", "--frames", "2", "--fps", "0"},           // out of range
      {"--record", folder.Path + "/a", "--frames", "2", "--fps", "1001"},        // out of range
      {"--record", folder.Path + "/taken.mp4", "--frames", "2"},                 // a file there
      {"--record", folder.Path + "/a.mkv"},                                      // no count
  };
  for (const auto& args : refused) {
    std::string line;
    for (const std::string& arg : args) line += arg + " ";
    const TOptionsResult result = Parse(args);
    EXPECT_FALSE(result.Run) << line;
    // Status 2 is for a command line that was refused; a recording that fails while running gives
    // 1, as the full disk test expects.
    EXPECT_EQ(result.ExitStatus, 2) << line;
    // The message is two lines, each closed by a newline, whatever the mistake was.
    EXPECT_EQ(std::count(result.Error.begin(), result.Error.end(), '\n'), 2) << line << "\n" << result.Error;
  }
  EXPECT_EQ(Bytes(folder.Path + "/taken.mp4"), "x");
}

TEST_F(Films, ATurntableIsOneWholeTurnInNFrames) {
  TViewerOptions options;
  options.Record = folder.Path + "/turn";
  options.Turntable = 8;
  options.Size = TClientSize{40, 30};
  EXPECT_EQ(ApplyViewerOptions(*form, options, Program()), 0);
  std::vector<std::string> expected;
  for (int k = 1; k <= 8; ++k) {
    expected.push_back(FrameFileName(k));
    const TOstrelView view = StoredView(*options.Record + "/" + FrameFileName(k));
    // Eight frames are 45 degrees apart: frame 1 is at the starting 100, frame 8 at 415. The angle
    // isn't wrapped at 360, and 460, the first picture again, would be frame 9, so a film played
    // in a loop shows no picture twice. These multiples of 45 are exact in a float, hence the
    // plain equality.
    EXPECT_EQ(view.Phi, 100.0f + 45.0f * static_cast<float>(k - 1)) << k;
    EXPECT_EQ(view.R, 9.0f);
    EXPECT_EQ(view.Theta, 5.0f);
  }
  EXPECT_EQ(FilesIn(*options.Record), expected);
}

TEST_F(Films, APathsFramesSpanItFromTheFirstViewToTheLast) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "loop" : "once");
    const std::string target = folder.Path + (loop ? "/loop" : "/once");
    const TOptionsResult parsed = Parse({"--record", target, "--path", pathFile, "--frames", "7", "--size", "40x30"});
    ASSERT_TRUE(parsed.Run) << parsed.Error;
    TViewerOptions options = parsed.Options;
    options.Loop = loop;
    EXPECT_EQ(ApplyViewerOptions(*form, options, Program()), 0);
    const TCameraPathCurve curve(*options.Path, loop);
    // Once through, seven frames have six gaps, so frame 7 is at 6/6, the last view. In a loop
    // there are seven gaps, the last one leading back to the start: frame 7 is at 6/7, and an
    // eighth would repeat frame 1.
    for (int k = 1; k <= 7; ++k)
      EXPECT_EQ(StoredView(target + "/" + FrameFileName(k)), curve.At((k - 1) / (loop ? 7.0 : 6.0))) << k;
    EXPECT_EQ(StoredView(target + "/" + FrameFileName(1)), options.Path->Views.front());
    if (!loop) {
      EXPECT_EQ(StoredView(target + "/" + FrameFileName(7)), options.Path->Views.back());
    }
  }
}

// The frames of a spin at --fps 25 are 40 ms of it apart: four of its
// 10 ms steps. Counted from frame 2: here the spin starts on the real
// clock, which may tick once before the recording's first step (a program
// steps its clock from before the viewer exists).
TEST_F(Films, AtAnotherRateTheSpinMovesItsTimeAFrame) {
  const TOptionsResult parsed =
      Parse({"--record", folder.Path + "/slow", "--frames", "4", "--fps", "25", "--spin", "10,0", "--size", "40x30"});
  ASSERT_TRUE(parsed.Run) << parsed.Error;
  form->ApplyView(At(9, 0, 0));
  EXPECT_EQ(ApplyViewerOptions(*form, parsed.Options, Program()), 0);
  // Only differences from frame 2 are checked: 4 degrees to frame 3 and 8 to frame 4, which makes
  // 1 degree for each 10 ms step.
  const float second = StoredView(folder.Path + "/slow/" + FrameFileName(2)).Phi;
  EXPECT_NEAR(StoredView(folder.Path + "/slow/" + FrameFileName(3)).Phi - second, 4.0f, 1e-4f);
  EXPECT_NEAR(StoredView(folder.Path + "/slow/" + FrameFileName(4)).Phi - second, 8.0f, 1e-4f);
}

TEST_F(Films, ALosslessFilmHoldsThePngFramesAndRerunsAreTheSameBytes) {
  if (!VideoFilesBuiltIn()) GTEST_SKIP() << "built without FFmpeg";
  // Applies the starting view before each recording, so no run depends on where the one before
  // left the camera. The target alone picks the output: a name ending in .mkv gives a film, a bare
  // name a folder of PNG frames.
  const auto record = [&](const std::string& target) {
    TViewerOptions options;
    options.Record = target;
    options.Turntable = 6;
    // Both sides are odd and a row of pixels is 123 bytes, so rows padded to 4 bytes or a size
    // rounded to even numbers would show up in the comparison.
    options.Size = TClientSize{41, 31};
    form->ApplyView(At(9, 100, 5));
    return ApplyViewerOptions(*form, options, Program());
  };
  ASSERT_EQ(record(folder.Path + "/frames"), 0);
  ASSERT_EQ(record(folder.Path + "/a.mkv"), 0);
  ASSERT_EQ(record(folder.Path + "/b.mkv"), 0);
  EXPECT_EQ(Bytes(folder.Path + "/a.mkv"), Bytes(folder.Path + "/b.mkv"));
  std::string decoded;
  // Decodes the film to bare RGB bytes, frame after frame with no headers. If the decoder can't
  // run, nothing arrives and the size check below fails.
  if (FILE* pipe =
          popen(("ffmpeg -v error -i '" + folder.Path + "/a.mkv' -f rawvideo -pix_fmt rgb24 -").c_str(), "r")) {
    char buffer[65536];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) decoded.append(buffer, n);
    pclose(pipe);
  }
  const std::size_t frame = std::size_t{41} * 31 * 3;
  // 41 x 31 x 3 is 3813 bytes a frame, so six make 22878, and frame k starts at (k - 1) x 3813.
  ASSERT_EQ(decoded.size(), 6 * frame);
  for (int k = 1; k <= 6; ++k) {
    const TPngReadResult png = ReadPngFile(folder.Path + "/frames/" + FrameFileName(k));
    ASSERT_TRUE(png.Ok());
    ASSERT_EQ(png.Image.Channels, 3);
    EXPECT_EQ(decoded.compare(static_cast<std::size_t>(k - 1) * frame, frame,
                              std::string(png.Image.Pixels.begin(), png.Image.Pixels.end())),
              0)
        << "frame " << k;
  }
}

// The disk fills while the film is written: the program fails with a
// reason, and leaves neither the film nor a temporary file.
TEST_F(Films, AFilmOnAFullDiskFailsAndLeavesNoFile) {
  if (!VideoFilesBuiltIn()) GTEST_SKIP() << "built without FFmpeg";
  const std::string small = folder.Path + "/small";
  ASSERT_TRUE(std::filesystem::create_directory(small));
  // The order matters: mount is only tried as root, and a refusal, as in many containers, skips
  // the test as well. The folder has to exist first as the mount point.
  if (geteuid() != 0 || mount("tmpfs", small.c_str(), "tmpfs", 0, "size=32k") != 0)
    GTEST_SKIP() << "the full disk needs root, to mount a small tmpfs";
  TViewerOptions options;
  options.Record = small + "/film.mkv";
  options.Turntable = 100;
  options.Size = TClientSize{320, 240};
  EXPECT_EQ(ApplyViewerOptions(*form, options, Program()), 1);
  // Looked at while the small disk is still mounted; after the unmount the listing would show the
  // empty folder underneath and prove nothing.
  EXPECT_TRUE(FilesIn(small).empty());
  // The checks above are EXPECTs, so the unmount is reached even when they fail. A mount point
  // can't be removed while it is in use.
  umount(small.c_str());
}

// Ctrl+R with RecordingFormat: one film in the pictures folder, a frame for
// each frame presented, named as the folder would be.
TEST(FilmKey, CtrlRRecordsTheFramesShownIntoAFilm) {
  if (!VideoFilesBuiltIn()) GTEST_SKIP() << "built without FFmpeg";
  TViewerHost host;
  TTestViewer viewer = host.Create<TViewForm>(64, 48);
  OSTREL_ASSERT_OK(viewer.Check());
  TOstrel* form = viewer.Form();
  form->RecordingFormat = TRecordingFormat::H264;
  form->StartFreeRotation(5, 0, 0);
  // The new film is found as the difference between two listings, so files already in the folder
  // don't matter.
  const std::vector<std::string> before = FilesIn(host.PicturesFolder());
  OSTREL_ASSERT_OK(viewer.Key('R', {TShiftStateItem::ssCtrl}));
  OSTREL_ASSERT_OK(viewer.Advance(200));  // 20 ticks of the spin: 20 frames
  OSTREL_ASSERT_OK(viewer.Key('R', {TShiftStateItem::ssCtrl}));
  std::vector<std::string> files;
  for (const std::string& file : FilesIn(host.PicturesFolder()))
    if (std::find(before.begin(), before.end(), file) == before.end()) files.push_back(file);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].ends_with(".mp4")) << files[0];
  std::string probed;
  // Counts frames by decoding them and prints one line of width, height and count, such as
  // 64,48,21.
  if (FILE* pipe =
          popen(("ffprobe -v error -count_frames -show_entries stream=width,height,nb_read_frames -of csv=p=0 '" +
                 host.PicturesFolder() + "/" + files[0] + "'")
                    .c_str(),
                "r")) {
    char buffer[256];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) probed.append(buffer, n);
    pclose(pipe);
  }
  // Takes the text after the last comma; atoi stops at the newline. With no output at all rfind
  // gives npos, npos + 1 is 0, and the count comes out as 0, which fails below.
  const int frames = std::atoi(probed.substr(probed.rfind(',') + 1).c_str());
  EXPECT_EQ(probed.substr(0, probed.rfind(',')), "64,48") << probed;
  // A lower bound, since frames may also be presented around the two key presses.
  EXPECT_GE(frames, 20) << probed;
  EXPECT_NE(form->Caption().find(files[0]), std::string::npos) << form->Caption();
}

}  // namespace
