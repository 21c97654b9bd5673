// A viewer of display lists on a real display: three toothed wheels, each
// in a list that selection mode cannot play back on Mesa 22.3. Without
// WHEELS_PICK in the environment it never asks for picking, so a Shift +
// click is a plain click; with WHEELS_PICK=1 it picks, drawing the wheels
// for the pick without the lists, and shows in the caption what was hit.
// After its first frame it prints where each wheel's face is drawn:
// "wheel N X Y", in client pixels.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "GearLists.h"
#include "OstrelRun.h"

class TWheelListsViewer : public TOstrel {
 public:
  explicit TWheelListsViewer(TComponent* Owner) : TOstrel(Owner, {100, 100, 300, 300, "Koła"}) {}

  void Create() override {
    TOstrel::Create();
    FAsks = std::getenv("WHEELS_PICK") != nullptr;
    PickOnShiftClick = FAsks;
    FCameraR = 40;
    if (HasRenderingContext()) FLists.Compile();
  }

  void DrawScene() override {
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    FLists.Draw(true);
    glPopAttrib();
    if (!FPrinted) PrintWheels();
  }

  void DrawSceneForPick() override {
    if (FAsks)
      FLists.Draw(false);
    else
      TOstrel::DrawSceneForPick();
  }

  void Picked(const TPickHit& Hit) override {
    ShowNotice(Hit.Hit && !Hit.Names.empty() ? "Wskazano koło " + std::to_string(Hit.Names.back())
                                             : "Nic nie wskazano");
  }

 private:
  // Where each wheel's face, halfway across its ring, is drawn now.
  void PrintWheels() {
    FPrinted = true;
    GLdouble modelView[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (std::size_t i = 0; i < gear_lists::Wheels().size(); ++i) {
      const gear_lists::TWheel& w = gear_lists::Wheels()[i];
      double x = 0, y = 0, z = 0;
      gluProject(w.X + (w.Hole + w.Root) / 2, w.Y, w.Thickness / 2, modelView, projection, viewport, &x, &y, &z);
      std::printf("wheel %zu %d %d\n", i + 1, static_cast<int>(x), viewport[3] - 1 - static_cast<int>(y));
    }
    std::fflush(stdout);
  }

  bool FAsks = false;
  bool FPrinted = false;
  gear_lists::TWheelLists FLists;
};

int main(int argc, char* argv[]) { return RunViewer<TWheelListsViewer>(argc, argv, {"ostrel-wheel-lists", "1.0"}); }
