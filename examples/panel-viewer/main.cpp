// The panel viewer: the demo's scene with an ImGui panel.
#include <cstdio>

#include "Forms.h"
#include "PanelViewer.h"

int main() {
  int status = 0;
  try {
    TPanelViewer* viewer = nullptr;
    Application->Initialize();
    Application->CreateForm(viewer);
    Application->Run();
  } catch (const EPlatformUnavailable& E) {
    std::fprintf(stderr, "ostrel-panel-viewer: %s\n", E.what());
    status = 1;
  }
  Application->Finalize();
  return status;
}
