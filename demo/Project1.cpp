// The program entry: the application with its main form Form1.
#include <cstdio>
#include <exception>
#include <optional>

#include "Forms.h"
#include "OstrelOptions.h"
#include "ProgramInfo.h"
#include "SysUtils.h"
#include "Unit1.h"

namespace {

// The demo as its usage and version name it; the options are every viewer's.
TViewerProgram DemoProgram() {
  TViewerProgram program;
  program.Name = "ostrel-demo";
  program.Version = OSTREL_VERSION;
  program.Summary = "Shows two Bézier curves above a lit Bézier surface in an OpenGL window.\n";
  program.Keys =
      "Demo keys: 0-7 lights, A antialiasing, B blending, M fog, N stationary\n"
      "  room, T texturing, = and - ambient light; Shift+click shows what is\n"
      "  under the pointer in the caption.\n";
  program.AppId = OSTREL_DEMO_APP_ID;
  return program;
}

}  // namespace

int main(int argc, char** argv) {
  // The command line is read, and answered or refused, before any display
  // is opened.
  const TViewerProgram program = DemoProgram();
  const TOptionsResult parsed = ParseViewerOptions(argc, argv, program);
  if (!parsed.Run) return ExitWithOptions(parsed);
  const TViewerOptions& options = parsed.Options;
  try {
    Application->AppId = program.AppId;
    Application->Initialize();
    PrepareViewerOptions(options);
    if (const std::optional<TClientSize> size = ViewerWindowSize(options))
      Application->CreateForm(Form1, size->Width, size->Height);
    else
      Application->CreateForm(Form1);
    // --view, --spin, --snapshot and --record; a snapshot or a recording
    // ends the program.
    if (const std::optional<int> status = ApplyViewerOptions(*Form1, options, program)) {
      Application->Finalize();
      return *status;
    }
    Application->Run();
  } catch (const Exception& E) {
    // Shown, and the program fails: an error that ended it is no success.
    Application->ShowException(&E);
    Application->Finalize();
    return 1;
  } catch (const EPlatformUnavailable& E) {
    // No display or no OpenGL: nothing to show a box on.
    std::fprintf(stderr, "ostrel-demo: %s\n", E.what());
    Application->Finalize();
    return 1;
  } catch (const std::exception& E) {
    const Exception shown(E.what());
    Application->ShowException(&shown);
    Application->Finalize();
    return 1;
  } catch (...) {
    const Exception shown("Nieznany błąd");
    Application->ShowException(&shown);
    Application->Finalize();
    return 1;
  }
  // The forms, the boxes, the timers and SDL end here, before main returns.
  Application->Finalize();
  return 0;
}
