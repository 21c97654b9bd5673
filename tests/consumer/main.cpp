// A viewer of its own: a TOstrel form that draws one red square facing the
// camera, run by RunViewer with every viewer's options. Run headless with
// --snapshot it writes its first frame and exits. With CONSUMER_THROW set,
// its Create throws that text (a fault in a viewer's own start-up).
#include <GL/gl.h>

#include <cstdlib>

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

  explicit TSquareForm(TComponent* AOwner) : TOstrel(AOwner, Resource()) {}

  void Create() override {
    TOstrel::Create();
    if (const char* fault = std::getenv("CONSUMER_THROW")) throw Exception(fault);
  }

  void DrawScene() override {
    glDisable(GL_LIGHTING);
    glColor3f(1, 0, 0);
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
  static TFormResource Resource() {
    TFormResource r;
    r.Width = 200;
    r.Height = 200;
    r.Caption = "consumer";
    return r;
  }
};

int main(int argc, char* argv[]) { return RunViewer<TSquareForm>(argc, argv); }
