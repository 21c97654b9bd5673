// Two viewers in one program (TwinViewers.h): the surface is the main form,
// so closing it ends the program; the wireframe's window may go first.
#include <cstdio>

#include "Forms.h"
#include "SysUtils.h"
#include "TwinViewers.h"

int main() {
  try {
    TSurfaceViewer* surface = nullptr;
    TWireViewer* wire = nullptr;
    Application->Initialize();
    Application->CreateForm(surface);  // the main form: closing it ends the program
    Application->CreateForm(wire);
    wire->Show();
    Application->Run();
  } catch (const EPlatformUnavailable& E) {  // no display, or no OpenGL
    std::fprintf(stderr, "ostrel-twin-viewers: %s\n", E.what());
    Application->Finalize();
    return 1;
  }
  Application->Finalize();  // both views, their timers and SDL end here
}
