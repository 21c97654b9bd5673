// The language of the framework's texts: a viewer that states
// ProgramLanguage "en" gets every text in English through the testing kit
// (captions, notices, the key help, the about box, a snapshot's failure),
// and one that states nothing keeps the Polish texts exactly, whatever the
// locale. The about box names a program RunViewer runs.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "OstrelRun.h"
#include "OstrelTesting.h"
#include "form/OstrelCaptions.h"
#include "pictures/PngErrorText.h"

namespace {

// A viewer with a scene and the caption's status texts on.
class TPolishViewer : public TOstrel {
 public:
  using TOstrel::TOstrel;
  void Create() override {
    TOstrel::Create();
    ShowInfo = true;
    DescribeKey('L', {}, "labels");
  }
  void DrawScene() override {}
};

class TEnglishViewer : public TPolishViewer {
 public:
  static constexpr const char* ProgramLanguage = "en";
  using TPolishViewer::TPolishViewer;
};

// What a viewer shows after each step, in one language.
struct TTexts {
  std::string Camera;       // after a right drag
  std::string Speed;        // after a left drag released while moving: the start
  std::string NoBounds;     // Shift+Home without bounds
  std::string AboutLine;    // the about box's second line
  std::string GlLine;       // its line of the OpenGL version, up to the version
  std::string FirstHelp;    // the key help's first heading
  std::string ProgramKeys;  // the heading over the keys described
  std::string Unwritable;   // why a snapshot into no folder failed
};

const TTexts kPolish{"Kamera: R=10, Phi=0, Theta=0, X=0.133333340287209, Y=0",
                     "Szybkosc obrotow: Phi=",
                     "Scena nie podała swoich granic: nie ma czego wykadrować",
                     "Formularz OpenGL: rzutowanie, oświetlenie, kamera myszy",
                     "OpenGL, wersja ",
                     "Mysz",
                     "Klawisze programu",
                     "Nie można zapisać pliku"};
const TTexts kEnglish{"Camera: R=10, Phi=0, Theta=0, X=0.133333340287209, Y=0",
                      "Rotation speed: Phi=",
                      "The scene has given no bounds: there is nothing to frame",
                      "OpenGL form: projection, lighting, mouse camera",
                      "OpenGL version ",
                      "Mouse",
                      "Program keys",
                      "Cannot write the file"};

// The lines of a text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  for (std::size_t end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
    lines.push_back(text.substr(pos, end - pos));
  lines.push_back(text.substr(pos));
  return lines;
}

template <class TViewer>
void ExpectTexts(const TTexts& expected) {
  TViewerHost host;
  ASSERT_TRUE(host.Check()) << host.Check().Message;
  TTestViewer view = host.Create<TViewer>(200, 160);
  ASSERT_TRUE(view.Check()) << view.Check().Message;
  TOstrel& form = *view.Form();
  form.StartFreeRotation(0, 0, 1);  // the spin slows, and says so
  // A right drag of 10 pixels.
  ASSERT_TRUE(view.Drag(100, 80, 110, 80, 1, TMouseButton::Right));
  EXPECT_EQ(form.Caption(), expected.Camera);
  ASSERT_TRUE(view.Drag(100, 80, 115, 80, 5));
  ASSERT_TRUE(host.Advance(10));  // the spin's first tick
  EXPECT_EQ(form.Caption().rfind(expected.Speed, 0), 0u) << form.Caption();
  ASSERT_TRUE(view.Click(100, 80));
  ASSERT_TRUE(view.Key(VK_HOME, {TShiftStateItem::ssShift}));
  EXPECT_EQ(form.Caption(), expected.NoBounds);

  ASSERT_TRUE(view.Key(VK_F1));
  ASSERT_EQ(host.Boxes().size(), 1u);
  const TRecordedBox& box = host.Boxes().front();
  EXPECT_EQ(box.Caption, "TOstrel");  // no program named: the framework's box
  const std::vector<std::string> lines = Lines(box.Text);
  ASSERT_EQ(lines.size(), 5u) << box.Text;
  EXPECT_EQ(lines[0].rfind("Ostrel ", 0), 0u);
  EXPECT_EQ(lines[1], expected.AboutLine);
  EXPECT_EQ(lines[3].rfind(expected.GlLine, 0), 0u) << lines[3];

  const std::vector<TKeyHelpLine> help = form.KeyHelp();
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.front().Keys, expected.FirstHelp);
  ASSERT_GE(help.size(), 2u);
  EXPECT_EQ(help[help.size() - 2].Keys, expected.ProgramKeys);

  std::string reason;
  EXPECT_FALSE(form.SaveSnapshot("/nonexistent/folder/x.png", &reason));
  EXPECT_EQ(reason.rfind(expected.Unwritable, 0), 0u) << reason;
}

TEST(Language, AViewerStatingNoLanguageHasThePolishTextsWhateverTheLocale) {
  // The user's locale names English; the texts stay Polish.
  const char* before = std::setlocale(LC_MESSAGES, nullptr);
  const std::string saved = before ? before : "C";
  std::setlocale(LC_MESSAGES, "C.UTF-8");
  ExpectTexts<TPolishViewer>(kPolish);
  std::setlocale(LC_MESSAGES, saved.c_str());
  EXPECT_STREQ(OstrelLanguage(), "pl");
}

TEST(Language, AnEnglishViewerHasEveryTextInEnglishThroughTheKit) {
  ExpectTexts<TEnglishViewer>(kEnglish);
  // Its host ended: the next viewer's texts are Polish again.
  EXPECT_STREQ(OstrelLanguage(), "pl");
}

TEST(Language, OnlyPolishAndEnglishAreTaken) {
  EXPECT_FALSE(SetOstrelLanguage("de"));
  EXPECT_FALSE(SetOstrelLanguage(""));
  EXPECT_STREQ(OstrelLanguage(), "pl");
  EXPECT_TRUE(SetOstrelLanguage("en"));
  EXPECT_FALSE(SetOstrelLanguage("EN"));
  EXPECT_STREQ(OstrelLanguage(), "en");
  EXPECT_EQ(PngErrorText(TPngError::Truncated, "x"), "The PNG file is truncated (x)");
  // The kit's words, after a file's name, are the same in both.
  EXPECT_EQ(PngErrorText(TPngError::Truncated, "x", TPngErrorWords::English), "is truncated (x)");
  EXPECT_TRUE(SetOstrelLanguage("pl"));
  EXPECT_EQ(PngErrorText(TPngError::Truncated, "x"), "Plik PNG jest niepełny (x)");
}

TEST(Language, TheAboutBoxNamesAProgramRunViewerRuns) {
  // The demo's box: no program named.
  EXPECT_EQ(AboutBoxTitle(), "TOstrel");
  const std::string framework = AboutBoxText("2.1 Mesa", "1.3");
  const std::string version = OSTREL_PROJECT_VERSION;
  EXPECT_EQ(framework, "Ostrel " + version.substr(0, version.rfind('.')) +
                           "\nFormularz OpenGL: rzutowanie, oświetlenie, kamera myszy\n\n"
                           "OpenGL, wersja 2.1 Mesa\nGLU, wersja 1.3");
  SetAboutProgram("mol-viewer", "0.3");
  EXPECT_EQ(AboutBoxTitle(), "mol-viewer");
  EXPECT_EQ(AboutBoxText("2.1 Mesa", "1.3"), "mol-viewer 0.3\n\n" + framework);
  SetAboutProgram("mol-viewer", "");
  EXPECT_EQ(AboutBoxText("2.1 Mesa", "1.3"), "mol-viewer\n\n" + framework);
  SetAboutProgram("", "");
  EXPECT_EQ(AboutBoxText("2.1 Mesa", "1.3"), framework);
}

// A program's statement of itself, as RunViewer reads it.
class TStatedViewer : public TOstrel {
 public:
  static constexpr const char* ProgramName = "mol-viewer";
  static constexpr const char* ProgramLanguage = "en";
  static constexpr const char* ProgramArguments = "[FILE.xyz]";
  static std::vector<TProgramOption> ProgramOptions() { return {TProgramOption::Switch("--labels", "names")}; }
  static std::vector<TKeyDescription> ProgramDescribedKeys() { return {{'L', {}, "labels on and off"}}; }
  TStatedViewer(TComponent* Owner, const TViewerOptions& Options) : TOstrel(Owner), Arguments(Options.Arguments) {}
  void DrawScene() override {}
  std::vector<std::string> Arguments;
};

TEST(Language, AViewerClassStatesItsProgram) {
  const TViewerProgram program = ViewerProgramOf<TStatedViewer>("/usr/bin/x");
  EXPECT_EQ(program.Name, "mol-viewer");
  EXPECT_EQ(program.Language, "en");
  EXPECT_EQ(program.Arguments, "[FILE.xyz]");
  ASSERT_EQ(program.Options.size(), 1u);
  EXPECT_EQ(program.Options[0].Name, "--labels");
  ASSERT_EQ(program.DescribedKeys.size(), 1u);
  static_assert(kViewerTakesOptions<TStatedViewer>);
  static_assert(!kViewerTakesOptions<TPolishViewer>);
  // Made as RunViewer makes it: with the options read.
  TViewerOptions options;
  options.Arguments = {"water.xyz"};
  options.Size = TClientSize{120, 90};
  auto* viewer = NewForm<TViewerAtSize<TStatedViewer>>(nullptr, options);
  EXPECT_EQ(viewer->Arguments, options.Arguments);
  EXPECT_EQ(viewer->ClientWidth(), 120);
  EXPECT_EQ(viewer->ClientHeight(), 90);
  delete viewer;
  auto* plain = NewForm<TViewerAtSize<TPolishViewer>>(nullptr, options);
  EXPECT_EQ(plain->ClientWidth(), 120);
  delete plain;
}

}  // namespace
