// Every viewer's command line: what ParseViewerOptions reads from it, the
// texts of --help and --version, the reasons it refuses a line for, and
// what ApplyViewerOptions then does to a real viewer. The demo's program
// runs through the same parser (tests/e2e/test_command_line.sh), and
// RunViewer through an installed program (tests/consumer).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OstrelOptions.h"
#include "ViewSupport.h"
#include "form/OstrelKeys.h"
#include "pictures/PngFile.h"
#include "pictures/SnapshotView.h"

namespace {

TViewerProgram Program() {
  TViewerProgram program;
  program.Name = "widok";
  program.Version = "3.2";
  program.Summary = "Shows a view.\n";
  program.Keys = "Own keys: Q quits nothing.\n";
  program.DescribedKeys = {{'Q', {}, "nic"}, {static_cast<WORD>(VK_F1 + 1), {TShiftStateItem::ssCtrl}, "też nic"}};
  return program;
}

TOptionsResult Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "/usr/bin/widok");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseViewerOptions(static_cast<int>(argv.size()), argv.data(), Program());
}

// Options with the first three fields set, the rest empty.
TViewerOptions Expect(std::optional<TOstrelView> view, std::optional<TClientSize> size,
                      std::optional<std::string> snapshot) {
  TViewerOptions options;
  options.View = view;
  options.Size = size;
  options.Snapshot = std::move(snapshot);
  return options;
}

TEST(ViewerOptions, ReadsEachOptionInAnyOrder) {
  struct TCase {
    std::vector<std::string> Args;
    TViewerOptions Expected;
  };
  const TOstrelView view{6, 45, 30, 0, 0.5f};
  const std::string text = view.ToText();
  const std::vector<TCase> cases = {
      {{}, {}},
      {{"--size", "640x480"}, Expect(std::nullopt, TClientSize{640, 480}, std::nullopt)},
      {{"--size", "1x16384"}, Expect(std::nullopt, TClientSize{1, 16384}, std::nullopt)},
      {{"--view", text}, Expect(view, std::nullopt, std::nullopt)},
      {{"--snapshot", "a b.png"}, Expect(std::nullopt, std::nullopt, "a b.png")},
      {{"--snapshot", "s.png", "--view", text, "--size", "64x48"}, Expect(view, TClientSize{64, 48}, "s.png")},
  };
  for (const TCase& c : cases) {
    const TOptionsResult result = Parse(c.Args);
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    ASSERT_TRUE(result.Run) << result.Error;
    EXPECT_EQ(result.Output, "");
    EXPECT_EQ(result.Error, "");
    EXPECT_EQ(result.Options.View, c.Expected.View);
    EXPECT_EQ(result.Options.Size, c.Expected.Size);
    EXPECT_EQ(result.Options.Snapshot, c.Expected.Snapshot);
  }
}

TEST(ViewerOptions, ReadsThePicturesOptions) {
  TTempFolder folder;
  WriteText(folder.Path + "/old.png", "taken");
  const std::string fresh = folder.Path + "/new/frames";
  struct TCase {
    std::vector<std::string> Args;
    std::optional<int> Supersample;
    std::optional<std::string> Record;
    std::optional<int> Frames;
    std::optional<std::pair<float, float>> Spin;
  };
  const std::vector<TCase> cases = {
      {{"--snapshot", "a.png", "--supersample", "4"}, 4, std::nullopt, std::nullopt, std::nullopt},
      {{"--record", fresh, "--frames", "120"}, std::nullopt, fresh, 120, std::nullopt},
      {{"--frames", "1", "--supersample", "1", "--record", folder.Path + "/empty"},
       1,
       folder.Path + "/empty",
       1,
       std::nullopt},
      {{"--spin", "10,-0.5"}, std::nullopt, std::nullopt, std::nullopt, std::pair{10.0f, -0.5f}},
      {{"--spin", "0,0", "--record", fresh, "--frames", "3"}, std::nullopt, fresh, 3, std::pair{0.0f, 0.0f}},
  };
  std::filesystem::create_directory(folder.Path + "/empty");
  for (const TCase& c : cases) {
    const TOptionsResult result = Parse(c.Args);
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    ASSERT_TRUE(result.Run) << result.Error;
    EXPECT_EQ(result.Options.Supersample, c.Supersample);
    EXPECT_EQ(result.Options.Record, c.Record);
    EXPECT_EQ(result.Options.Frames, c.Frames);
    EXPECT_EQ(result.Options.Spin, c.Spin);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path + "/new"));  // made only when recording
}

TEST(ViewerOptions, RefusesBadPicturesOptions) {
  TTempFolder folder;
  WriteText(folder.Path + "/old.png", "taken");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--snapshot", "a.png", "--supersample", "5"}, "bad --supersample '5': expected 1 to 4"},
      {{"--snapshot", "a.png", "--supersample", "0"}, "bad --supersample '0'"},
      {{"--supersample", "2"}, "--supersample needs --snapshot or --record"},
      {{"--record", folder.Path, "--frames", "2"}, "bad --record '" + folder.Path + "': Folder nie jest pusty"},
      {{"--record", folder.Path + "/old.png", "--frames", "2"},
       "bad --record '" + folder.Path + "/old.png': To nie jest folder"},
      {{"--record", folder.Path + "/x"}, "--record needs --frames"},
      {{"--frames", "3"}, "--frames needs --record"},
      {{"--record", folder.Path + "/x", "--frames", "0"}, "bad --frames '0'"},
      {{"--record", folder.Path + "/x", "--frames", "3", "--snapshot", "a.png"},
       "--record and --snapshot cannot go together"},
      {{"--spin", "1"}, "bad --spin '1': expected SPEEDPHI,SPEEDTHETA"},
      {{"--spin", "1,nan"}, "bad --spin '1,nan'"},
      {{"--spin", "1,2", "--spin", "1,2"}, "--spin given twice"},
  };
  for (const auto& [args, reason] : cases) {
    const TOptionsResult result = Parse(args);
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_FALSE(result.Run);
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(result.Error.rfind("widok: " + reason, 0), 0u) << result.Error;
  }
  EXPECT_EQ(FilesIn(folder.Path), std::vector<std::string>{"old.png"});
}

TEST(ViewerOptions, APictureLargerThanAScreenTakesASmallWindow) {
  TViewerOptions options;
  EXPECT_EQ(ViewerWindowSize(options), std::nullopt);
  options.Size = TClientSize{8000, 300};
  EXPECT_EQ(ViewerWindowSize(options), (TClientSize{8000, 300}));  // a window of its own asks for it
  options.Snapshot = "a.png";
  EXPECT_EQ(ViewerWindowSize(options), (TClientSize{1024, 300}));
  options.Size = TClientSize{4096, 4096};
  EXPECT_EQ(ViewerWindowSize(options), (TClientSize{4096, 4096}));
}

TEST(ViewerOptions, ReadsTheViewASnapshotKeeps) {
  TTempFolder folder;
  const TOstrelView view{4, 10, -20, 1, 2};
  auto form = MakeForm<TViewForm>();
  form->ApplyView(view);
  const std::string path = folder.Path + "/widok.png";
  ASSERT_TRUE(form->SaveSnapshot(path));
  const TOptionsResult result = Parse({"--view", path});
  ASSERT_TRUE(result.Run) << result.Error;
  EXPECT_EQ(result.Options.View, view);
}

TEST(ViewerOptions, HelpAndVersionNameTheProgramAndAnswerAlone) {
  const TOptionsResult help = Parse({"--help"});
  EXPECT_FALSE(help.Run);
  EXPECT_EQ(help.ExitStatus, 0);
  EXPECT_EQ(help.Error, "");
  EXPECT_EQ(help.Output, ViewerUsage(Program()));
  EXPECT_EQ(help.Output.rfind("Usage: widok [--help | --version]\n       widok [--view", 0), 0u) << help.Output;
  // The program's lines, and the framework's keys before its own.
  const std::size_t summary = help.Output.find("Shows a view.\n");
  const std::size_t frameworkKeys = help.Output.find("View keys: Ctrl+S");
  const std::size_t ownKeys = help.Output.find("Own keys: Q quits nothing.\n");
  ASSERT_NE(summary, std::string::npos);
  ASSERT_NE(frameworkKeys, std::string::npos);
  ASSERT_NE(ownKeys, std::string::npos);
  EXPECT_LT(summary, frameworkKeys);
  EXPECT_LT(frameworkKeys, ownKeys);
  // The described keys, named as the key help names them.
  const std::size_t described =
      help.Output.find("Keys of widok, as the key help (?) shows them:\n  Q        nic\n  Ctrl+F2  też nic\n");
  ASSERT_NE(described, std::string::npos) << help.Output;
  EXPECT_LT(ownKeys, described);

  const TOptionsResult version = Parse({"--version"});
  EXPECT_FALSE(version.Run);
  EXPECT_EQ(version.ExitStatus, 0);
  EXPECT_EQ(version.Output, std::string("widok 3.2\nOstrel ") + OSTREL_PROJECT_VERSION + "\n");
  EXPECT_STREQ(OstrelFrameworkVersion(), OSTREL_PROJECT_VERSION);
  TViewerProgram unversioned = Program();
  unversioned.Version.clear();
  EXPECT_EQ(ViewerVersion(unversioned), std::string("widok\nOstrel ") + OSTREL_PROJECT_VERSION + "\n");
}

TEST(ViewerOptions, RefusesALineWithTheReasonAndTheUsage) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Reason;
  };
  const std::vector<TCase> cases = {
      {{"--bogus"}, "unrecognised argument '--bogus'"},
      {{""}, "unrecognised argument ''"},
      {{"--help", "--version"}, "unrecognised argument '--version'"},
      {{"--size", "10x10", "--help"}, "unrecognised argument '--help'"},
      {{"--size"}, "--size needs a value"},
      {{"--size", "16385x1"}, "bad --size '16385x1': expected WxH, each from 1 to 16384"},
      {{"--size", "+5x5"}, "bad --size '+5x5'"},
      {{"--size", "5x5 "}, "bad --size '5x5 '"},
      {{"--view", "ostrel-view/1 r=1"}, "bad --view 'ostrel-view/1 r=1': "},
      {{"--snapshot", ""}, "--snapshot needs a file name"},
      {{"--snapshot", "a.png", "--snapshot", "b.png"}, "--snapshot given twice"},
  };
  for (const TCase& c : cases) {
    const TOptionsResult result = Parse(c.Args);
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    EXPECT_FALSE(result.Run);
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(result.Output, "");
    EXPECT_EQ(result.Error.rfind("widok: " + c.Reason, 0), 0u) << result.Error;
    const std::size_t usage = result.Error.find('\n') + 1;
    EXPECT_EQ(result.Error.substr(usage), ViewerUsage(Program()));
  }
}

TEST(ViewerOptions, DescribedKeysReachTheKeyHelp) {
  auto form = MakeForm<TViewForm>();
  DescribeKeys(*form, Program().DescribedKeys);
  const std::vector<TKeyHelpLine> help = form->KeyHelp();
  const std::vector<TKeyHelpLine> last(help.end() - 3, help.end());
  EXPECT_EQ(last, (std::vector<TKeyHelpLine>{{"Klawisze programu", ""}, {"Q", "nic"}, {"Ctrl+F2", "też nic"}}));
}

// Each of the framework's keys is acted on through its own row (no row
// shadows another), and is named with its text in the key help and in
// --help: the three come from one table.
TEST(FrameworkKeys, EachActsThroughItsRowAndIsInTheKeyHelpAndTheUsage) {
  auto form = MakeForm<TViewForm>();
  const std::vector<TKeyHelpLine> help = form->KeyHelp();
  std::string usage = ViewerUsage(Program());
  for (std::size_t at; (at = usage.find("\n  ")) != std::string::npos;) usage.replace(at, 3, " ");
  for (const TFrameworkKey& row : FrameworkKeys()) {
    const std::string name = KeyName(row);
    EXPECT_NE(std::find(help.begin(), help.end(), TKeyHelpLine{name, row.Help}), help.end()) << name;
    const std::string said = row.Key == 0 ? std::string(row.Usage) : name + " " + row.Usage;
    EXPECT_NE(usage.find(said), std::string::npos) << said;
    if (row.Key == 0) continue;
    EXPECT_EQ(FindFrameworkKey(row.Key, row.Shift, true), &row) << name;
    EXPECT_EQ(FindFrameworkKey(row.Key, row.Shift | KF_REPEAT, true), &row) << name;
    if (!row.AnyShift) {
      EXPECT_NE(FindFrameworkKey(row.Key, row.Shift ^ KF_ALTDOWN, true), &row) << name;
    }
    if (row.Group == TKeyGroup::View) {
      EXPECT_EQ(FindFrameworkKey(row.Key, row.Shift, false), nullptr) << name;
    }
  }
}

class ApplyOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    form = MakeForm<TViewForm>();
    form->ApplyView(kShown);
  }
  static constexpr TOstrelView kShown{9, 100, 5, 0, 0};
  std::unique_ptr<TViewForm> form;
  TTempFolder folder;
};

TEST_F(ApplyOptions, NoneLeaveTheViewerAsItIs) {
  const TOstrelView start = form->StartView();
  EXPECT_EQ(ApplyViewerOptions(*form, {}, Program()), std::nullopt);
  EXPECT_EQ(form->View(), kShown);
  EXPECT_EQ(form->StartView(), start);
}

TEST_F(ApplyOptions, TheViewIsShownAndBecomesTheStartView) {
  TViewerOptions options;
  options.View = TOstrelView{5, 20, 10, 0.5f, 0};
  form->StartFreeRotation(10, 1, 0);
  EXPECT_EQ(ApplyViewerOptions(*form, options, Program()), std::nullopt);
  EXPECT_EQ(form->View(), *options.View);
  EXPECT_EQ(form->StartView(), *options.View);
  EXPECT_FALSE(form->FRotationTimer->Enabled());
}

TEST_F(ApplyOptions, ASnapshotIsWrittenWithTheViewAndEndsTheProgram) {
  TViewerOptions options;
  options.View = TOstrelView{5, 20, 10, 0.5f, 0};
  options.Snapshot = folder.Path + "/pierwsza klatka.png";
  EXPECT_EQ(ApplyViewerOptions(*form, options, Program()), 0);
  TOstrelView stored;
  std::string reason;
  ASSERT_TRUE(ReadSnapshotView(*options.Snapshot, stored, reason)) << reason;
  EXPECT_EQ(stored, *options.View);
}

TEST_F(ApplyOptions, ASnapshotThatCannotBeWrittenFails) {
  TViewerOptions options;
  options.Snapshot = folder.Path + "/no/such/folder/x.png";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ApplyViewerOptions(*form, options, Program()), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("widok: " + *options.Snapshot + ": ", 0), 0u) << err;
  EXPECT_TRUE(FilesIn(folder.Path).empty());
}

}  // namespace

namespace {

TEST_F(ApplyOptions, SpinStartsTheFreeRotationAfterTheView) {
  TViewerOptions options;
  options.View = TOstrelView{5, 20, 10, 0.5f, 0};
  options.Spin = std::pair{7.5f, -2.0f};
  EXPECT_EQ(ApplyViewerOptions(*form, options, Program()), std::nullopt);
  EXPECT_EQ(form->StartView(), *options.View);
  EXPECT_TRUE(form->FRotationTimer->Enabled());
  EXPECT_EQ(form->FSpeedPhi, 7.5f);
  EXPECT_EQ(form->FSpeedTheta, -2.0f);
}

TEST_F(ApplyOptions, ASnapshotOfAnotherSizeIsDrawnInTiles) {
  TViewerOptions options;
  options.Size = TClientSize{700, 90};
  options.Supersample = 3;
  options.Snapshot = folder.Path + "/szeroka.png";
  EXPECT_EQ(ApplyViewerOptions(*form, options, Program()), 0);
  const TPngReadResult png = ReadPngFile(*options.Snapshot);
  ASSERT_TRUE(png.Ok()) << png.Detail;
  EXPECT_EQ(png.Image.Pixels, form->CaptureFrame(700, 90, 3).Pixels);
}

TEST_F(ApplyOptions, ARecordingWritesItsFramesAndEndsTheProgram) {
  TViewerOptions options;
  options.Record = folder.Path + "/klatki";
  options.Frames = 4;
  options.Size = TClientSize{64, 48};
  EXPECT_EQ(ApplyViewerOptions(*form, options, Program()), 0);
  EXPECT_EQ(FilesIn(*options.Record),
            (std::vector<std::string>{"000001.png", "000002.png", "000003.png", "000004.png"}));
  const TPngReadResult png = ReadPngFile(*options.Record + "/000004.png");
  ASSERT_TRUE(png.Ok());
  EXPECT_EQ(png.Image.Width, 64);
}

}  // namespace
