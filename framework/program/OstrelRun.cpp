#include "OstrelRun.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "SysUtils.h"
#include "form/OstrelCaptions.h"
#include "form/OstrelWords.h"

std::string ostrel_run_detail::ProgramFileName(const char* Path) {
  const std::string path = Path ? Path : "";
  const std::string name = path.substr(path.find_last_of('/') + 1);
  return name.empty() ? "viewer" : name;
}

int RunViewerProgram(int Argc, const char* const Argv[], const TViewerProgram& Program,
                     const std::function<TOstrel&(const TViewerOptions& Options)>& MakeViewers) {
  if (!Program.Language.empty() && !SetOstrelLanguage(Program.Language)) {
    std::fprintf(stderr, "%s: no texts in the language '%s' (pl or en)\n", Program.Name.c_str(),
                 Program.Language.c_str());
    return 1;
  }
  const TOptionsResult parsed = ParseViewerOptions(Argc, Argv, Program);
  if (!parsed.Run) return ExitWithOptions(parsed);
  SetAboutProgram(Program.Name, Program.Version);
  int status = 0;
  try {
    if (!Program.AppId.empty()) Application->AppId = Program.AppId;
    Application->Initialize();
    PrepareViewerOptions(parsed.Options);
    TOstrel& viewer = MakeViewers(parsed.Options);
    if (const std::optional<int> done = ApplyViewerOptions(viewer, parsed.Options, Program))
      status = *done;
    else
      Application->Run();
  } catch (const Exception& E) {
    // Shown, and the program fails: an error that ended it is no success.
    Application->ShowException(&E);
    status = 1;
  } catch (const EPlatformUnavailable& E) {
    // No display or no OpenGL: nothing to show a box on.
    std::fprintf(stderr, "%s: %s\n", Program.Name.c_str(), E.what());
    status = 1;
  } catch (const std::exception& E) {
    const Exception shown(E.what());
    Application->ShowException(&shown);
    status = 1;
  } catch (...) {
    const Exception shown(Lang("Nieznany błąd", "Unknown error"));
    Application->ShowException(&shown);
    status = 1;
  }
  // The forms, the boxes, the timers and SDL end here, before main returns.
  Application->Finalize();
  return status;
}
