// A viewer of its own: a TOstrel form that draws one square facing the
// camera, run by RunViewer with every viewer's options and its own, in
// English: an argument naming the square's colour (red unless given) and
// --dim, which halves it. Run headless with --snapshot it writes its first
// frame and exits. With CONSUMER_THROW set, its Create throws that text (a
// fault in a viewer's own start-up).
#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Bezier.h"
#include "Forms.h"
#include "Ostrel.h"
#include "OstrelRun.h"
#include "SysUtils.h"

class TSquareForm : public TOstrel {
 public:
  static constexpr const char* ProgramName = "consumer";
  static constexpr const char* ProgramVersion = "2.5";
  static constexpr const char* ProgramSummary = "Shows a red square.\n";
  static constexpr const char* ProgramKeys = "Square keys: none of its own.\n";
  static constexpr const char* ProgramLanguage = "en";
  static constexpr const char* ProgramArguments = "[red|green|blue]";
  static std::vector<TProgramOption> ProgramOptions() {
    TProgramOption colour = TProgramOption::Switch("--dim", "the square at half its brightness");
    return {colour};
  }
  static std::vector<TKeyDescription> ProgramDescribedKeys() { return {{'Q', {}, "nothing at all"}}; }

  TSquareForm(TComponent* AOwner, const TViewerOptions& Options)
      : TOstrel(AOwner, Resource()),
        FColour(Options.Arguments.empty() ? "red" : Options.Arguments.front()),
        FLevel(Options.Has("--dim") ? 0.5f : 1.0f) {}

  void Create() override {
    TOstrel::Create();
    if (const char* fault = std::getenv("CONSUMER_THROW")) throw Exception(fault);
    if (FColour != "red" && FColour != "green" && FColour != "blue") throw Exception("no colour " + FColour);
  }

  void DrawScene() override {
    glDisable(GL_LIGHTING);
    glColor3f(FColour == "red" ? FLevel : 0, FColour == "green" ? FLevel : 0, FColour == "blue" ? FLevel : 0);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(-1, 1, 0);
    glEnd();
    const float segment[] = {-1, 1.5f, 0, 1, 1.5f, 0};
    DrawBezierCurve(2, segment, false);
  }

 private:
  std::string FColour;
  float FLevel;

  static TFormResource Resource() {
    TFormResource r;
    r.Width = 200;
    r.Height = 200;
    r.Caption = "consumer";
    return r;
  }
};

int main(int argc, char* argv[]) { return RunViewer<TSquareForm>(argc, argv); }
