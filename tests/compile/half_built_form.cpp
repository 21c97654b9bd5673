// A viewer of its own made the ways a form can be made. Compiled with
// HALF_BUILT set to 1 (new) or 2 (on the stack) it asks for a form that has
// not run its creation chain, which must not compile.
#include "Forms.h"
#include "Ostrel.h"

class TMyViewer : public TOstrel {
 public:
  explicit TMyViewer(TComponent* Owner) : TOstrel(Owner, {100, 100, 640, 480, "viewer"}) {}
  void DrawScene() override {}
};

int main() {
#if HALF_BUILT == 1
  TMyViewer* viewer = new TMyViewer(nullptr);
  delete viewer;
#elif HALF_BUILT == 2
  TMyViewer viewer(nullptr);
#else
  TMyViewer* viewer = nullptr;
  Application->Initialize();
  Application->CreateForm(viewer);
  delete NewForm<TMyViewer>(nullptr);
  Application->Run();
#endif
}
