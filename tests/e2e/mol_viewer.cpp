// A molecule viewer as its author writes it on RunViewer: an English
// program that takes an XYZ file as its argument, options of its own and a
// key it describes, turning about the atoms' centre. mol_viewer.sh runs it
// on a real display.
//
// An XYZ file: the number of atoms, a comment line, then a line per atom:
// its element and x, y, z in ångström.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "OstrelRun.h"
#include "SysUtils.h"

namespace {

struct TAtom {
  std::string Element;
  double X = 0, Y = 0, Z = 0;
};

std::vector<TAtom> ReadXyz(const std::string& path) {
  std::ifstream in(path);
  std::size_t count = 0;
  std::string comment;
  if (!(in >> count) || !std::getline(in, comment) || !std::getline(in, comment))
    throw Exception("cannot read " + path + " as an XYZ file");
  std::vector<TAtom> atoms(count);
  for (TAtom& atom : atoms)
    if (!(in >> atom.Element >> atom.X >> atom.Y >> atom.Z)) throw Exception(path + " has fewer atoms than it says");
  return atoms;
}

}  // namespace

class TMolViewer : public TOstrel {
 public:
  static constexpr const char* ProgramName = "mol-viewer";
  static constexpr const char* ProgramVersion = "0.3";
  static constexpr const char* ProgramLanguage = "en";
  static constexpr const char* ProgramSummary = "Shows the atoms of an XYZ file.\n";
  static constexpr const char* ProgramArguments = "[FILE.xyz]";
  static std::vector<TProgramOption> ProgramOptions() {
    return {TProgramOption::Number("--scale", "K", "atoms drawn K times their size", 0.1, 10),
            TProgramOption::Switch("--still", "no spin at the start")};
  }
  static std::vector<TKeyDescription> ProgramDescribedKeys() { return {{'L', {}, "element labels on and off"}}; }

  TMolViewer(TComponent* Owner, const TViewerOptions& Options)
      : TOstrel(Owner),
        FScale(Options.Number("--scale").value_or(1)),
        FStill(Options.Has("--still")),
        FFile(Options.Arguments.empty() ? "" : Options.Arguments.front()) {}

  void Create() override {
    TOstrel::Create();
    KeyPreview = true;
    OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
      if (Key != 'L') return;
      FLabels = !FLabels;
      RenderFrame();
    };
    ShowInfo = true;
    SetKolorTla(0x302010);
    if (FFile.empty()) {
      SetCaption("mol-viewer: no file");
      return;
    }
    FAtoms = ReadXyz(FFile);
    // Turned about the atoms' centre, framed around them.
    double centre[3] = {0, 0, 0}, radius = 0;
    for (const TAtom& a : FAtoms) centre[0] += a.X, centre[1] += a.Y, centre[2] += a.Z;
    for (double& c : centre) c /= static_cast<double>(std::max<std::size_t>(FAtoms.size(), 1));
    for (const TAtom& a : FAtoms)
      radius = std::max(radius, std::hypot(a.X - centre[0], a.Y - centre[1], a.Z - centre[2]) + kRadius * FScale);
    SetPivot(centre[0], centre[1], centre[2]);
    SetSceneBounds(centre[0], centre[1], centre[2], radius);
    FitView();
    if (!FStill) StartFreeRotation(3, 1, 0);
    SetCaption("mol-viewer: " + FFile + ", " + std::to_string(FAtoms.size()) + " atoms");
  }

  void DrawScene() override {
    GLUquadric* q = gluNewQuadric();
    for (const TAtom& a : FAtoms) {
      const bool oxygen = a.Element == "O";
      if (oxygen)
        glColor3f(0.9f, 0.1f, 0.1f);
      else
        glColor3f(0.9f, 0.9f, 0.9f);
      glPushMatrix();
      glTranslated(a.X, a.Y, a.Z);
      gluSphere(q, kRadius * FScale * (oxygen ? 1.0 : 0.6), 24, 12);
      glPopMatrix();
    }
    gluDeleteQuadric(q);
  }

  void DrawOverlay(TOverlay& Overlay) override {
    if (!FLabels) return;
    for (const TAtom& a : FAtoms) Overlay.Text3D(a.X, a.Y, a.Z, a.Element);
  }

 private:
  static constexpr double kRadius = 0.4;
  double FScale;
  bool FStill;
  std::string FFile;
  std::vector<TAtom> FAtoms;
  bool FLabels = false;
};

int main(int argc, char* argv[]) { return RunViewer<TMolViewer>(argc, argv); }
