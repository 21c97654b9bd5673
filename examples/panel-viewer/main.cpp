// The panel viewer: the demo's scene with an ImGui panel, run with every
// viewer's options (--view, --size, --snapshot, ...).
#include "OstrelRun.h"
#include "PanelViewer.h"

int main(int argc, char* argv[]) {
  TViewerProgram program("ostrel-panel-viewer", "1.0");
  program.Summary = "Shows the demo's scene with a panel of its settings.\n";
  return RunViewer<TPanelViewer>(argc, argv, program);
}
