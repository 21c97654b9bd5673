// A program's end, as a viewer's entry makes it: Finalize destroys every
// form (a box one asks for from its destructor goes to stderr), forgets the
// timers, stops SDL; a box asked for afterwards, or from a global object's
// destructor after main has returned, goes to stderr too. Exits 0 when
// everything was gone before main returned, 1 otherwise.
#include <SDL.h>

#include <cstdio>
#include <memory>

#include "Backend.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"

namespace {

bool gFormDestroyed = false;

class TFarewellForm : public TForm {
 public:
  explicit TFarewellForm(TComponent* AOwner) : TForm(AOwner, TFormResource(0, 0, 64, 48, "koniec")) {}
  ~TFarewellForm() override {
    gFormDestroyed = true;
    ShowMessage("box from a form's destructor");
  }
};

// A viewer's own global: destroyed after main has returned.
struct TGlobalWithABox {
  ~TGlobalWithABox() { ShowMessage("box from a global's destructor"); }
} gGlobal;

int Check(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "teardown: %s\n", what);
  return ok ? 0 : 1;
}

}  // namespace

int main() {
  Application->Initialize();
  TFarewellForm* form = nullptr;
  Application->CreateForm(form);
  form->Handle();
  auto timer = std::make_unique<TTimer>(nullptr);  // of no form: outlives Finalize
  timer->SetInterval(10);
  Application->ProcessMessages();

  Application->Finalize();
  int failures = 0;
  failures += Check(gFormDestroyed, "the form outlived Finalize");
  failures += Check(Application->ComponentCount() == 0 && !Application->MainForm(), "the application still has forms");
  failures += Check(backend::NextTimerTimeout() == -1, "a timer is still scheduled");
  failures += Check(SDL_WasInit(0) == 0, "SDL still runs");
  failures += Check(!Application->Initialized(), "the application still counts as initialised");
  ShowMessage("box after Finalize");
  timer.reset();
  return failures == 0 ? 0 : 1;
}
