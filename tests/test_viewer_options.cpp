// Every viewer's command line: what ParseViewerOptions reads from it, the
// texts of --help and --version, the reasons it refuses a line for, and
// what ApplyViewerOptions then does to a real viewer. The demo's program
// runs through the same parser (tests/e2e/test_command_line.sh), and
// RunViewer through an installed program (tests/consumer).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OstrelOptions.h"
#include "PngFile.h"
#include "SnapshotView.h"
#include "ViewSupport.h"

namespace {

TViewerProgram Program() {
  TViewerProgram program;
  program.Name = "widok";
  program.Version = "3.2";
  program.Summary = "Shows a view.\n";
  program.Keys = "Own keys: Q quits nothing.\n";
  return program;
}

TOptionsResult Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "/usr/bin/widok");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseViewerOptions(static_cast<int>(argv.size()), argv.data(), Program());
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
      {{"--size", "640x480"}, {std::nullopt, TClientSize{640, 480}, std::nullopt}},
      {{"--size", "1x16384"}, {std::nullopt, TClientSize{1, 16384}, std::nullopt}},
      {{"--view", text}, {view, std::nullopt, std::nullopt}},
      {{"--snapshot", "a b.png"}, {std::nullopt, std::nullopt, "a b.png"}},
      {{"--snapshot", "s.png", "--view", text, "--size", "64x48"}, {view, TClientSize{64, 48}, "s.png"}},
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
