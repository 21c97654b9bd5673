// Fuzzes the demo form's window procedure: each input is a sequence of
// messages (numbers 0..1023, the handled ones most often, parameters at the
// edges or raw) and timer ticks, Perform'ed on one TForm1 on SDL's offscreen
// driver (a real Mesa context), status captions on or off. Each input starts
// from the camera and settings of a fresh form. After every message the camera stays finite
// with a distance that can still grow, the ambient intensity within [0, 1];
// after every input OpenGL reports no error.
#include <GL/gl.h>
#include <SDL.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "BoxSeam.h"
#include "Forms.h"
#include "FuzzInput.h"
#include "Unit1.h"

namespace {

class TFuzzForm : public TForm1 {
 public:
  using TForm1::TForm1;

  // The camera and the settings a fresh demo form starts with.
  void Restart() {
    FCameraR = 10;
    FCameraPhi = FCameraTheta = FCameraX = FCameraY = 0;
    FDragPhi = FDragTheta = FDragX = FDragY = 0;
    FMouseStartX = FMouseStartY = FLastMouseX = FLastMouseY = 0;
    FNieruchomyPokoj = false;
    FTeksturowanie = true;
    FSwobodneObroty = true;
    SetNatezenieSwiatlaOtoczenia(0.3f);
    StartFreeRotation(10, 1, 0);
  }

  void Tick() {
    if (FRotationTimer->Enabled()) RotationTimerTick(nullptr);
  }

  void Check() const {
    const float fields[] = {FCameraR,   FCameraPhi, FCameraTheta, FCameraX,  FCameraY,    FDragPhi,
                            FDragTheta, FDragX,     FDragY,       FSpeedPhi, FSpeedTheta, FSwobodneObrotyWygaszanie};
    for (float f : fields)
      if (!std::isfinite(f)) Fail("a camera field is not finite");
    if (!(FCameraR >= FLT_MIN)) Fail("the camera distance can no longer grow");
    if (!(FNatezenieSwiatlaOtoczenia >= 0 && FNatezenieSwiatlaOtoczenia <= 1)) Fail("ambient outside [0, 1]");
  }

  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
};

TFuzzForm* gForm = nullptr;

// The messages the framework, the demo or the platform's window procedure
// act on.
const UINT kHandled[] = {
    WM_SIZE,          WM_PAINT,       WM_CLOSE,       WM_KEYDOWN,       WM_KEYUP,         WM_SYSKEYDOWN,  WM_SYSKEYUP,
    WM_SYSCOMMAND,    WM_MOUSEMOVE,   WM_LBUTTONDOWN, WM_LBUTTONUP,     WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
    WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP,   WM_MBUTTONDBLCLK, WM_MOUSEWHEEL,    WM_SIZING,
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Application->Initialize();
  // F1's about box closes at once.
  SetMessageBoxHandler([](const TMessageBoxRequest&) { return IDOK; });
  gForm = NewForm<TFuzzForm>(nullptr);  // lives as long as the process
  return 0;
}

// An input is one byte for the status captions, then messages: each one
// byte of kind (a tick, a handled message, or any number below 1024 read
// next) and its two parameters.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzInput in(data, size);
  gForm->Restart();
  gForm->ShowInfo = in.Bit();  // the status captions, with whatever values come
  for (int messages = 0; !in.Empty() && messages < 64; ++messages) {
    const std::uint8_t kind = in.Byte();
    if (kind < 16) {
      gForm->Tick();
    } else {
      const UINT msg = kind < 128 ? in.Pick(kHandled) : in.Read<std::uint16_t>() % 1024u;
      const WPARAM wParam = ReadParameter(in);
      const LPARAM lParam = static_cast<LPARAM>(ReadParameter(in));
      gForm->Perform(msg, wParam, lParam);
    }
    gForm->Check();
  }
  if (gForm->HasRenderingContext() && glGetError() != GL_NO_ERROR) TFuzzForm::Fail("an OpenGL error");
  // What showing, hiding and maximising queued.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  return 0;
}
