// Every viewer's command line: what ParseViewerOptions reads from it, the
// texts of --help and --version, the reasons it refuses a line for, and
// what ApplyViewerOptions then does to a real viewer. The demo's program
// runs through the same parser (tests/e2e/test_command_line.sh), and
// RunViewer through an installed program (tests/consumer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OstrelOptions.h"
#include "ViewSupport.h"
#include "form/OstrelKeys.h"
#include "pictures/OstrelRecording.h"
#include "pictures/PngFile.h"
#include "pictures/SnapshotView.h"

namespace {

// The fixed program description that the exact texts in these tests are built on: Name opens each
// refusal as "widok: ", and Version gives the "widok 3.2" line. The second described key is VK_F1
// + 1 held with Ctrl, which both helps must show as "Ctrl+F2".
TViewerProgram Program() {
  TViewerProgram program;
  program.Name = "widok";
  program.Version = "3.2";
  program.Summary = "Shows a view.\n";
  program.Keys = "Own keys: Q quits nothing.\n";
  program.DescribedKeys = {{'Q', {}, "nic"}, {static_cast<WORD>(VK_F1 + 1), {TShiftStateItem::ssCtrl}, "też nic"}};
  return program;
}

// What TProgramOption::Take was given.
std::vector<std::string>& Taken() {
  // A function-local static gives one list for the whole process, so values stay in it from test
  // to test. A test that checks its contents has to clear it first.
  static std::vector<std::string> taken;
  return taken;
}

// Runs the parser on a line as main would get it, with the program's path put in as argv[0].
// Taking args by value lets the helper change its own copy.
TOptionsResult Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "/usr/bin/widok");
  // The pointers in argv borrow the characters of args, so args must be complete before this loop
  // and stay untouched until the parser returns. No null pointer ends the array; the count passed
  // with it is its bound.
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

// Each case compares the options with a complete expected set, so an option that wrongly filled
// another's field would show too. The last case gives the three options in an order unlike that of
// the fields.
TEST(ViewerOptions, ReadsEachOptionInAnyOrder) {
  struct TCase {
    std::vector<std::string> Args;
    TViewerOptions Expected;
  };
  const TOstrelView view{6, 45, 30, 0, 0.5f};
  // The text comes from the view itself, so the case checks that ToText and the parser agree. The
  // comparison is exact; 0.5 has an exact float value, so no rounding gets in the way.
  const std::string text = view.ToText();
  // An empty line is valid and leaves the fields unset. 16384 is the largest side taken; 16385 is
  // among the refused lines further down.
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
    // ASSERT leaves the test at the first refused line, because the options of a refused line say
    // nothing worth comparing.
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
  // Neither "new" nor "new/frames" exists, so the parser has to accept a folder whose parent is
  // missing as well.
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
  // One case records into a folder that exists but holds nothing. The list above only names the
  // path, so it is enough to create the folder before the loop parses it.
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
  // Damping is accepted without --spin, and a spin given alone leaves it unset. That keeps "not
  // given" apart from a damping of 0, a difference recordings depend on.
  EXPECT_EQ(Parse({"--damping", "0.25"}).Options.Damping, 0.25f);
  EXPECT_EQ(Parse({"--spin", "1,0"}).Options.Damping, std::nullopt);
}

// The framework's language for one test: English while it lives, then
// Polish again, the default every other test expects.
class TEnglishTexts {
 public:
  TEnglishTexts() { SetOstrelLanguage("en"); }
  // Restoring the language in the destructor covers a test that an ASSERT ends early, which would
  // otherwise leave English on for the tests after it.
  ~TEnglishTexts() { SetOstrelLanguage("pl"); }
  // A copy would have a destructor of its own and switch the texts back to Polish while the first
  // object was still in use.
  TEnglishTexts(const TEnglishTexts&) = delete;
  TEnglishTexts& operator=(const TEnglishTexts&) = delete;
};

// The refusals fall into three kinds: a value out of range or malformed, an option without the one
// it needs or beside one it excludes, and an option given twice.
TEST(ViewerOptions, RefusesBadPicturesOptions) {
  const TEnglishTexts english;
  TTempFolder folder;
  WriteText(folder.Path + "/old.png", "taken");
  // The folder already holds old.png, so it serves as the folder that is not empty, and old.png
  // itself as a path that is not a folder. "/x" does not exist and is fine as a target, so those
  // cases are refused for the other options.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--snapshot", "a.png", "--supersample", "5"}, "bad --supersample '5': expected 1 to 4"},
      {{"--snapshot", "a.png", "--supersample", "0"}, "bad --supersample '0'"},
      {{"--supersample", "2"}, "--supersample needs --snapshot or --record"},
      {{"--record", folder.Path, "--frames", "2"}, "bad --record '" + folder.Path + "': The folder is not empty"},
      {{"--record", folder.Path + "/old.png", "--frames", "2"},
       "bad --record '" + folder.Path + "/old.png': Not a folder"},
      {{"--record", folder.Path + "/x"}, "--record needs --frames"},
      {{"--frames", "3"}, "--frames needs --record"},
      {{"--record", folder.Path + "/x", "--frames", "0"}, "bad --frames '0'"},
      {{"--record", folder.Path + "/x", "--frames", "3", "--snapshot", "a.png"},
       "--record and --snapshot cannot go together"},
      {{"--spin", "1"}, "bad --spin '1': expected SPEEDPHI,SPEEDTHETA"},
      {{"--spin", "1,nan"}, "bad --spin '1,nan'"},
      {{"--spin", "1,2", "--spin", "1,2"}, "--spin given twice"},
      {{"--damping", "-0.1"}, "bad --damping '-0.1': expected a number from 0"},
      {{"--damping", "inf"}, "bad --damping 'inf'"},
      {{"--damping", "0", "--damping", "1"}, "--damping given twice"},
  };
  for (const auto& [args, reason] : cases) {
    const TOptionsResult result = Parse(args);
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_FALSE(result.Run);
    // Status 2 stands for a line the user got wrong. Options the program itself declares wrongly
    // end with 1, as a later test checks.
    EXPECT_EQ(result.ExitStatus, 2);
    // rfind with position 0 can match at the very start only, so this is a "starts with" test. The
    // reasons in the list may therefore stop before the end of the message.
    EXPECT_EQ(result.Error.rfind("widok: " + reason, 0), 0u) << result.Error;
  }
  // Refusing a line must leave the disk as it was: "/x" has not been created and old.png is still
  // the one entry.
  EXPECT_EQ(FilesIn(folder.Path), std::vector<std::string>{"old.png"});
}

// The window's size differs from the picture's only once a snapshot is asked for. Then 8000x300
// becomes 1024x300, with the height kept, while 4096x4096 passes unchanged; without a snapshot the
// 8000 stands.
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

// --view also takes the path of a PNG. The view written by SaveSnapshot must come back through the
// parser equal in each field, so the file is made by a real form and not by hand.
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
  // An answered question is no refusal: Run is false because no viewer is to be shown, yet the
  // status is 0 and the text goes to Output, not Error.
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
  // These checks have to come before the order is compared. npos is the largest size_t, so a
  // missing later text would otherwise pass as standing after the earlier one.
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
  // Compares the version the built library reports at run time with the one this test was compiled
  // with.
  EXPECT_STREQ(OstrelFrameworkVersion(), OSTREL_PROJECT_VERSION);
  // With no version the first line must be the bare name, without the space that would have stood
  // before the number.
  TViewerProgram unversioned = Program();
  unversioned.Version.clear();
  EXPECT_EQ(ViewerVersion(unversioned), std::string("widok\nOstrel ") + OSTREL_PROJECT_VERSION + "\n");
}

TEST(ViewerOptions, RefusesALineInOneLineAndPointsAtHelpInTheProgramsLanguage) {
  struct TCase {
    std::vector<std::string> Args;
    std::string English, Polish;  // the reason, whole or its start ("...")
  };
  // --help and --version count only when they are the sole argument. Beside another one they are
  // reported as unrecognised, as in "--size 10x10 --help", which names --help. An empty argument
  // is refused as well, not skipped.
  const std::vector<TCase> cases = {
      {{"--bogus"}, "unrecognised argument '--bogus'", "nieznany argument „--bogus”"},
      {{""}, "unrecognised argument ''", "nieznany argument „”"},
      {{"file.xyz"}, "unrecognised argument 'file.xyz'", "nieznany argument „file.xyz”"},
      {{"--"}, "unrecognised argument '--'", "nieznany argument „--”"},
      {{"--help", "--version"}, "unrecognised argument '--version'", "nieznany argument „--version”"},
      {{"--size", "10x10", "--help"}, "unrecognised argument '--help'", "nieznany argument „--help”"},
      {{"--size"}, "--size needs a value", "--size wymaga wartości"},
      {{"--size", "16385x1"},
       "bad --size '16385x1': expected WxH, each from 1 to 16384",
       "zła wartość --size „16385x1”: oczekiwano WxH, każda liczba od 1 do 16384"},
      {{"--size=+5x5"}, "bad --size '+5x5': ...", "zła wartość --size „+5x5”: ..."},
      {{"--size", "5x5 "}, "bad --size '5x5 ': ...", "zła wartość --size „5x5 ”: ..."},
      {{"--view", "ostrel-view/1 r=1"},
       "bad --view 'ostrel-view/1 r=1': The view has no field phi=",
       "zła wartość --view „ostrel-view/1 r=1”: W widoku brak pola phi="},
      {{"--snapshot", ""}, "--snapshot needs a file name", "--snapshot wymaga nazwy pliku"},
      {{"--snapshot", "a.png", "--snapshot=b.png"}, "--snapshot given twice", "--snapshot podano dwa razy"},
  };
  for (const bool english : {true, false}) {
    // The object cannot be copied, so the optional builds it in place, and in the English round
    // only. It dies at the end of that round, which puts Polish back for the second one.
    std::optional<TEnglishTexts> language;
    if (english) language.emplace();
    for (const TCase& c : cases) {
      const TOptionsResult result = Parse(c.Args);
      SCOPED_TRACE(::testing::PrintToString(c.Args) + (english ? " en" : " pl"));
      EXPECT_FALSE(result.Run);
      EXPECT_EQ(result.ExitStatus, 2);
      EXPECT_EQ(result.Output, "");
      std::string reason = english ? c.English : c.Polish;
      const bool start = reason.ends_with("...");
      // Cuts the three dots off: "bad --size '+5x5': ..." becomes "bad --size '+5x5': ", which the
      // message must then begin with. A reason without dots is compared as a whole line.
      if (start) reason.resize(reason.size() - 3);
      // The reason on one line, then where the options are: no usage.
      const std::string hint = english ? "widok --help lists the options.\n" : "widok --help wymienia opcje.\n";
      // Splits the message at its first line break. All that follows must equal the hint, so a
      // second line of reasons or an appended usage text would fail here.
      const std::size_t lineEnd = result.Error.find('\n');
      ASSERT_NE(lineEnd, std::string::npos) << result.Error;
      EXPECT_EQ(result.Error.substr(lineEnd + 1), hint);
      if (start)
        EXPECT_EQ(result.Error.rfind("widok: " + reason, 0), 0u) << result.Error;
      else
        EXPECT_EQ(result.Error.substr(0, lineEnd), "widok: " + reason);
    }
  }
}

// A program of its own arguments and options, as a molecule viewer states them.
TViewerProgram MoleculeProgram(std::string arguments) {
  // Starts from Program() and so keeps its version, summary and described keys. The arguments
  // string is at once the pattern the line is checked against and the text the usage shows.
  TViewerProgram program = Program();
  program.Name = "mol-viewer";
  program.Arguments = std::move(arguments);
  // The callback captures this pointer by value. It outlives the function because the list it
  // points to is static; a reference to something local would dangle once the program is returned.
  std::vector<std::string>* taken = &Taken();
  // The two numbers after a help text are the inclusive range: 0 to 8 bonds, where 8 is taken and
  // 9 refused. The line break in the help of --bonds continues on a line of its own in the usage.
  program.Options = {TProgramOption::Switch("--labels", "name each atom"),
                     TProgramOption::Integer("--bonds", "N", "draw at most N bonds\nper atom", 0, 8),
                     TProgramOption::Number("--scale", "K", "atoms K times their radius", 0.1, 10),
                     TProgramOption::Text("--title", "TEXT", "the caption")};
  // Index 3 is --title, so this line depends on the order of the list above and must change with
  // it.
  program.Options[3].Take = [taken](const std::string& value) { taken->push_back(value); };
  return program;
}

// Does what Parse does, but for a program the caller passes in, so a test can vary the arguments
// pattern or add options.
TOptionsResult ParseFor(const TViewerProgram& program, std::vector<std::string> args) {
  args.insert(args.begin(), "/usr/bin/mol-viewer");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseViewerOptions(static_cast<int>(argv.size()), argv.data(), program);
}

TEST(ViewerOptions, AProgramTakesTheArgumentsAndOptionsItStates) {
  struct TCase {
    std::string Usage;
    std::vector<std::string> Args;
    std::vector<std::string> Arguments;  // read
    std::map<std::string, std::string> Own;
  };
  // Brackets make an argument optional and "..." lets it repeat. "--" ends the options, so a
  // following "--labels" is read as an argument. A switch is stored in Own under its name with an
  // empty value, which tells it from one not given.
  const std::vector<TCase> cases = {
      {"[FILE.xyz]", {}, {}, {}},
      {"[FILE.xyz]", {"--size", "640x480", "molecule.xyz"}, {"molecule.xyz"}, {}},
      {"[FILE.xyz]", {"molecule.xyz", "--labels"}, {"molecule.xyz"}, {{"--labels", ""}}},
      {"[FILE.xyz]", {"-"}, {"-"}, {}},  // standard input's usual name
      {"[FILE.xyz]", {"--", "--labels"}, {"--labels"}, {}},
      {"FILE.xyz", {"--bonds=3", "a.xyz", "--scale", "0.5"}, {"a.xyz"}, {{"--bonds", "3"}, {"--scale", "0.5"}}},
      {"FILE...", {"a", "b", "c", "--title", "x y"}, {"a", "b", "c"}, {{"--title", "x y"}}},
      {"FIRST [SECOND]", {"a", "b"}, {"a", "b"}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Usage + " " + ::testing::PrintToString(c.Args));
    const TOptionsResult result = ParseFor(MoleculeProgram(c.Usage), c.Args);
    ASSERT_TRUE(result.Run) << result.Error;
    EXPECT_EQ(result.Options.Arguments, c.Arguments);
    EXPECT_EQ(result.Options.Own, c.Own);
  }
  // The typed values, and the callback that takes a value.
  Taken().clear();
  // Mixes the "--name value" and "--name=value" spellings in one line. The list is cleared just
  // before, since the loop's --title case has already put "x y" into it.
  const TOptionsResult read =
      ParseFor(MoleculeProgram("[FILE.xyz]"), {"--bonds", "8", "--scale=2.5", "--title", "Woda", "--labels"});
  ASSERT_TRUE(read.Run) << read.Error;
  EXPECT_TRUE(read.Options.Has("--labels"));
  // Has answers for options given on this line, and --size was not. Asking for a name nobody
  // declared is no error either: Text then gives nullopt.
  EXPECT_FALSE(read.Options.Has("--size"));
  EXPECT_EQ(read.Options.Integer("--bonds"), 8);
  EXPECT_EQ(read.Options.Number("--scale"), 2.5);
  EXPECT_EQ(read.Options.Text("--title"), "Woda");
  EXPECT_EQ(read.Options.Text("--nothing"), std::nullopt);
  // Exactly one entry shows that the callback ran once, with the value as it was typed.
  EXPECT_EQ(Taken(), std::vector<std::string>{"Woda"});
}

TEST(ViewerOptions, AProgramRefusesArgumentsAndValuesItDoesNotTake) {
  const TEnglishTexts english;
  struct TCase {
    std::string Usage;
    std::vector<std::string> Args;
    std::string Reason;
  };
  // The wording depends on the pattern. A program without arguments calls a stray one
  // unrecognised, one whose places are filled calls it unexpected, and a missing one is named from
  // the pattern without its dots: "FILE..." gives "missing FILE".
  const std::vector<TCase> cases = {
      {"", {"--size", "640x480", "molecule.xyz"}, "unrecognised argument 'molecule.xyz'"},
      {"[FILE.xyz]", {"a.xyz", "b.xyz"}, "unexpected argument 'b.xyz'"},
      {"FILE.xyz", {}, "missing FILE.xyz"},
      {"FIRST SECOND", {"a"}, "missing SECOND"},
      {"FILE...", {}, "missing FILE"},
      {"[FILE.xyz]", {"--label"}, "unrecognised argument '--label'"},
      {"[FILE.xyz]", {"-x"}, "unrecognised argument '-x'"},
      {"[FILE.xyz]", {"--labels=yes"}, "--labels takes no value"},
      {"[FILE.xyz]", {"--labels", "--labels"}, "--labels given twice"},
      {"[FILE.xyz]", {"--bonds"}, "--bonds needs a value"},
      {"[FILE.xyz]", {"--bonds", "9"}, "bad --bonds '9': expected a whole number from 0 to 8"},
      {"[FILE.xyz]", {"--bonds", "2.5"}, "bad --bonds '2.5': expected a whole number from 0 to 8"},
      {"[FILE.xyz]", {"--scale", "nan"}, "bad --scale 'nan': expected a number from 0.1 to 10"},
      {"[FILE.xyz]", {"--scale=20"}, "bad --scale '20': expected a number from 0.1 to 10"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Usage + " " + ::testing::PrintToString(c.Args));
    const TOptionsResult result = ParseFor(MoleculeProgram(c.Usage), c.Args);
    EXPECT_FALSE(result.Run);
    EXPECT_EQ(result.ExitStatus, 2);
    // The whole text is compared here, reason and hint both, so nothing may be added to either
    // line.
    EXPECT_EQ(result.Error, "mol-viewer: " + c.Reason + "\nmol-viewer --help lists the options.\n");
  }
}

TEST(ViewerOptions, AProgramsOwnOptionsDeclaredWrongFailWhateverTheLine) {
  // Each name breaks a rule for declared options: "--size" and "--help" belong to the framework,
  // "-s" lacks the second dash, "--" has no name, "--a=b" contains the sign that separates a
  // value, and "--labels" is already declared by MoleculeProgram.
  for (const std::string name : {"--size", "--help", "-s", "--", "--a=b", "--labels"}) {
    SCOPED_TRACE(name);
    TViewerProgram program = MoleculeProgram("");
    program.Options.push_back(TProgramOption::Switch(name, "again"));
    // An empty line and --help would both succeed for a well declared program. Their failing shows
    // that the declarations are checked before the line is answered.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--help"}}) {
      const TOptionsResult result = ParseFor(program, args);
      EXPECT_FALSE(result.Run);
      EXPECT_EQ(result.ExitStatus, 1);
      EXPECT_EQ(result.Error.rfind("mol-viewer: the program declares the option '" + name + "'", 0), 0u)
          << result.Error;
    }
  }
}

TEST(ViewerOptions, HelpShowsTheArgumentsOwnOptionsAndDescribedKeys) {
  const std::string help = ViewerUsage(MoleculeProgram("[FILE.xyz]"));
  // Continued lines of the usage stand under the first bracket: seven spaces, the ten letters of
  // "mol-viewer" and one more space make 18. The program's own options follow the framework's, and
  // its arguments come last.
  EXPECT_NE(
      help.find("       mol-viewer [--view TEXT|FILE.png] [--size WxH] [--spin SPEEDPHI,SPEEDTHETA] [--damping D]\n"
                "                  [--path FILE [--loop]] [--snapshot FILE.png |\n"
                "                  --record DIR|FILM --frames N | --record DIR|FILM --turntable N]\n"
                "                  [--supersample K] [--fps F]\n"
                "                  [--labels] [--bonds N] [--scale K] [--title TEXT] [FILE.xyz]\n"),
      std::string::npos)
      << help;
  const std::size_t frameworkOptions = help.find("  --spin PHI,THETA");
  const std::size_t own = help.find(
      "\nOptions of mol-viewer:\n"
      "  --labels             name each atom\n"
      "  --bonds N            draw at most N bonds\n"
      "                       per atom\n"
      "  --scale K            atoms K times their radius\n"
      "  --title TEXT         the caption\n");
  const std::size_t environment = help.find("Environment:");
  ASSERT_NE(own, std::string::npos) << help;
  // Because own has been found, this also fails when the framework's line is missing: npos is less
  // than nothing.
  EXPECT_LT(frameworkOptions, own);
  EXPECT_LT(own, environment);
  EXPECT_NE(help.find("Keys of mol-viewer, as the key help (?) shows them:\n  Q        nic\n"), std::string::npos);
  // Without arguments or options of its own, the usage is every viewer's.
  EXPECT_EQ(ViewerUsage(Program()).find("Options of"), std::string::npos);
  EXPECT_EQ(ViewerUsage(Program()).find("\n                  ["), std::string::npos);
}

TEST(ViewerOptions, AViewTextLeavesOutThePivotAndAngleItKeeps) {
  struct TCase {
    std::string Text;
    bool KeepsX, KeepsY, KeepsZ, KeepsFov;
  };
  // What counts is whether a field is present, not its value. In the last case px=0 clears the
  // flag for x although 0 is the origin, while y and z stay kept. That case also puts px before r,
  // so the order of fields is free.
  const std::vector<TCase> cases = {
      {"ostrel-view/1 r=6 phi=45 theta=30 x=0 y=0", true, true, true, true},
      {"ostrel-view/1 r=6 phi=45 theta=30 x=0 y=0 px=1 py=2 pz=3", false, false, false, true},
      {"ostrel-view/1 px=0 r=6 phi=45 theta=30 x=0 y=0 fov=50", false, true, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const TOptionsResult result = Parse({"--view", c.Text});
    ASSERT_TRUE(result.Run) << result.Error;
    EXPECT_EQ(result.Options.ViewKeepsPivotX, c.KeepsX);
    EXPECT_EQ(result.Options.ViewKeepsPivotY, c.KeepsY);
    EXPECT_EQ(result.Options.ViewKeepsPivotZ, c.KeepsZ);
    EXPECT_EQ(result.Options.ViewKeepsFieldOfView, c.KeepsFov);
  }
}

TEST(ViewerOptions, DescribedKeysReachTheKeyHelp) {
  auto form = MakeForm<TViewForm>();
  DescribeKeys(*form, Program().DescribedKeys);
  const std::vector<TKeyHelpLine> help = form->KeyHelp();
  // The program's part closes the key help: one heading and the two described keys make the last
  // three lines. The heading is expected in Polish, the language in force when a test sets none.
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
  // Joins wrapped usage lines so that a key's text can be searched in one piece. Each round swaps
  // a line break and two spaces for one space; the replacement holds no line break, so the loop
  // ends.
  for (std::size_t at; (at = usage.find("\n  ")) != std::string::npos;) usage.replace(at, 3, " ");
  // The row has to be a reference. The lookups below compare addresses, and the address of a copy
  // could not equal that of the row in the table.
  for (const TFrameworkKey& row : FrameworkKeys()) {
    const std::string name = KeyName(row);
    EXPECT_NE(std::find(help.begin(), help.end(), TKeyHelpLine{name, row.Help}), help.end()) << name;
    const std::string said = row.Key == 0 ? std::string(row.Usage) : name + " " + row.Usage;
    EXPECT_NE(usage.find(said), std::string::npos) << said;
    // A row with key 0 has a text to show but no key to look up, so it takes part in the two help
    // checks and skips the rest.
    if (row.Key == 0) continue;
    EXPECT_EQ(FindFrameworkKey(row.Key, row.Shift, true), &row) << name;
    // The repeat flag of a key held down must not change which row is found.
    EXPECT_EQ(FindFrameworkKey(row.Key, row.Shift | KF_REPEAT, true), &row) << name;
    if (!row.AnyShift) {
      // Flipping Alt gives a combination the row does not state, so the lookup may find nothing or
      // another row, but not this one. Rows with AnyShift are exempt, since they accept it.
      EXPECT_NE(FindFrameworkKey(row.Key, row.Shift ^ KF_ALTDOWN, true), &row) << name;
    }
    if (row.Group == TKeyGroup::View) {
      // With the last argument false, the rows of the View group must not be found at all.
      EXPECT_EQ(FindFrameworkKey(row.Key, row.Shift, false), nullptr) << name;
    }
  }
}

// Each test gets a fresh form and folder from gtest. The form already shows kShown, so a view that
// an option sets can be told from the one that was there before.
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
  // The result tells the caller how to go on: nullopt means run the viewer, while a number means
  // stop with that exit status.
  EXPECT_EQ(ApplyViewerOptions(*form, {}, Program()), std::nullopt);
  EXPECT_EQ(form->View(), kShown);
  EXPECT_EQ(form->StartView(), start);
}

TEST_F(ApplyOptions, TheViewIsShownAndBecomesTheStartView) {
  TViewerOptions options;
  options.View = TOstrelView{5, 20, 10, 0.5f, 0};
  // A rotation is running when the view is applied. The timer check at the end shows that applying
  // a view stops it.
  form->StartFreeRotation(10, 1, 0);
  EXPECT_EQ(ApplyViewerOptions(*form, options, Program()), std::nullopt);
  EXPECT_EQ(form->View(), *options.View);
  EXPECT_EQ(form->StartView(), *options.View);
  EXPECT_FALSE(form->FRotationTimer->Enabled());
}

TEST_F(ApplyOptions, AViewTextKeepsThePivotAndAngleItLeavesOut) {
  // The viewer's own pivot and angle, as a molecule viewer sets them.
  form->SetPivot(1.5, -2, 0.25);
  form->SetFieldOfView(50);
  // Gives five fields and leaves out the pivot and the angle, so the parser sets the keep flags
  // and ApplyViewerOptions fills those fields from the form: pivot 1.5, -2, 0.25 and angle 50.
  const std::string five = "ostrel-view/1 r=6 phi=45 theta=30 x=0.5 y=0";
  const TOptionsResult kept = Parse({"--view", five});
  ASSERT_TRUE(kept.Run) << kept.Error;
  EXPECT_EQ(ApplyViewerOptions(*form, kept.Options, Program()), std::nullopt);
  const TOstrelView expected{6, 45, 30, 0.5f, 0, 1.5f, -2, 0.25f, 50};
  EXPECT_EQ(form->View(), expected);
  EXPECT_EQ(form->StartView(), expected);
  // Fields given are taken, the origin too.
  const TOptionsResult given = Parse({"--view", five + " px=0 py=0 pz=0 fov=40"});
  ASSERT_TRUE(given.Run) << given.Error;
  EXPECT_EQ(ApplyViewerOptions(*form, given.Options, Program()), std::nullopt);
  EXPECT_EQ(form->View(), (TOstrelView{6, 45, 30, 0.5f, 0, 0, 0, 0, 40}));
}

TEST_F(ApplyOptions, ASnapshotIsWrittenWithTheViewAndEndsTheProgram) {
  TViewerOptions options;
  options.View = TOstrelView{5, 20, 10, 0.5f, 0};
  options.Snapshot = folder.Path + "/pierwsza klatka.png";
  // The view must be applied before the picture is taken, or the file would store kShown. Reading
  // the view back from the file shows the order was kept.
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
  // The capture has to begin before the call and end right after it. The message names the program
  // and the path before giving the reason.
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("widok: " + *options.Snapshot + ": ", 0), 0u) << err;
  EXPECT_TRUE(FilesIn(folder.Path).empty());
}

}  // namespace

namespace {

// Applying a view stops a running rotation, so the spin has to start after it. In the opposite
// order the timer would be off here.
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
  // The form's own CaptureFrame with the same width, height and supersampling serves as the
  // reference. The pixels must match exactly, so a seam or an offset between tiles would show.
  EXPECT_EQ(png.Image.Pixels, form->CaptureFrame(700, 90, 3).Pixels);
}

// --record is a turntable: with the viewer's own damping left as it is
// (0.3, which stops a spin of 10 within half a turn), 360 frames of
// --spin 10,0 are one whole turn at a constant speed, so frame k + 360 is
// frame k again; --damping gives the spin a damping of its own.
TEST_F(ApplyOptions, ARecordingSpinsAtAConstantSpeedUnlessDampingIsGiven) {
  // The undamped case proves something only if the viewer has a damping that recording must set
  // aside. With 0 here it would pass either way.
  ASSERT_GT(form->SwobodneObrotyWygaszanie(), 0.0f);
  struct TCase {
    const char* Name;
    std::optional<float> Damping;
    bool WholeTurn;
  };
  const TCase cases[] = {{"undamped", std::nullopt, true}, {"--damping 0.3", 0.3f, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The first recording leaves the form turned, so each case starts again from the same view.
    form->ApplyView(kShown);
    TViewerOptions options;
    // The cases need separate folders, since the frame names would be the same in both.
    options.Record = folder.Path + "/" + (c.Damping ? "damped" : "turntable");
    // Counted from frame 2: here the spin starts on the real clock, which
    // a slow build may let tick once before the recording's first step
    // (a program steps its clock from before the viewer exists).
    options.Frames = 362;
    options.Size = TClientSize{48, 36};
    // One turn in 360 frames makes this speed one degree a frame. Frames 2 and 182 are therefore
    // 180 degrees apart, and frames 2 and 362 a full 360.
    options.Spin = std::pair{10.0f, 0.0f};
    options.Damping = c.Damping;
    EXPECT_EQ(ApplyViewerOptions(*form, options, Program()), 0);
    const auto frame = [&](int number) { return ReadPngFile(*options.Record + "/" + FrameFileName(number)); };
    const auto view = [&](int number) {
      TOstrelView stored;
      std::string reason;
      // EXPECT and not ASSERT, because ASSERT leaves with a plain return, which a lambda that
      // returns a view cannot do.
      EXPECT_TRUE(ReadSnapshotView(*options.Record + "/" + FrameFileName(number), stored, reason)) << reason;
      return stored;
    };
    // Pixels apart, beyond the rounding of the turned angle's sine.
    const auto differ = [&](int a, int b) {
      const TOstrelImage first = frame(a).Image, second = frame(b).Image;
      int pixels = 0;
      // Steps through the images one pixel, three bytes, at a time. The sizes are compared in the
      // condition, so images of unequal size are not read side by side; they count as different
      // below.
      for (std::size_t i = 0; i + 2 < first.Pixels.size() && first.Pixels.size() == second.Pixels.size(); i += 3)
        pixels += std::memcmp(&first.Pixels[i], &second.Pixels[i], 3) != 0;
      return first.Pixels.size() != second.Pixels.size() || pixels > 4;
    };
    EXPECT_TRUE(differ(182, 2));  // half a turn on: another picture
    // Without damping the full turn must bring the same picture back. With 0.3 the spin dies away
    // on the way, so the two frames must differ.
    EXPECT_EQ(differ(362, 2), !c.WholeTurn);
    if (c.WholeTurn) {
      // The stored angle runs on past a full turn and is not wrapped, so the difference is 360 and
      // not 0. This also tells a whole turn from a view that has not moved.
      EXPECT_NEAR(view(362).Phi - view(2).Phi, 360.0f, 1e-3f);
      EXPECT_NEAR(view(182).Phi - view(2).Phi, 180.0f, 1e-3f);
    }
  }
}

// The target folder does not exist yet, so the recording has to create it. Frames are numbered
// from 1 in six digits, and a finished recording ends the program with status 0.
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
