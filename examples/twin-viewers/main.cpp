// Two viewers in one program (TwinViewers.h): the surface is the main form,
// so closing it ends the program; the wireframe's window may go first.
// RunViewerProgram gives the program every viewer's options (--view,
// --size and --snapshot act on the surface), shows an exception that
// escapes, and ends the platform on every way out.
#include "Forms.h"
#include "OstrelRun.h"
#include "TwinViewers.h"

int main(int argc, char* argv[]) {
  TViewerProgram program;
  program.Name = "ostrel-twin-viewers";
  program.Version = "1.0";
  program.Summary = "Shows a lit torus and its wireframe in two windows.\n";
  program.Keys =
      "Keys: + and - make the mesh finer or coarser, S stops or starts the\n"
      "  surface's spin, A shows or hides the wireframe's axes.\n";
  return RunViewerProgram(argc, argv, program, [](const TViewerOptions& Options) -> TOstrel& {
    TViewerAtSize<TSurfaceViewer>* surface = nullptr;
    TWireViewer* wire = nullptr;
    Application->CreateForm(surface, Options);  // the main form: closing it ends the program
    Application->CreateForm(wire);
    wire->Show();
    return *surface;
  });
}
