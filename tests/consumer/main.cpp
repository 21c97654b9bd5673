// A viewer of its own: a TOstrel form that draws one red square facing the
// camera. Run headless, it checks the centre pixel of its frame and exits 0
// when it is red.
#include <GL/gl.h>

#include <cstdio>
#include <memory>

#include "Bezier.h"
#include "Forms.h"
#include "Ostrel.h"

class TSquareForm : public TOstrel {
 public:
  explicit TSquareForm(TComponent* AOwner) : TOstrel(AOwner, Resource()) {}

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

int main() {
  try {
    Application->Initialize();
    std::unique_ptr<TSquareForm> form(NewForm<TSquareForm>(nullptr));
    form->RenderFrame();
    unsigned char pixel[3] = {};
    glReadPixels(form->ClientWidth() / 2, form->ClientHeight() / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    std::printf("centre pixel %d %d %d\n", pixel[0], pixel[1], pixel[2]);
    form.reset();
    Application->Finalize();
    return pixel[0] > 200 && pixel[1] < 50 && pixel[2] < 50 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "consumer: %s\n", e.what());
    Application->Finalize();
    return 2;
  }
}
