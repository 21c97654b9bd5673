// The program entry: the application with its main form Form1.
#include <cstdio>
#include <cstring>

#include "Forms.h"
#include "ProgramInfo.h"
#include "SysUtils.h"
#include "Unit1.h"

namespace {

constexpr const char* kUsage =
    "Usage: ostrel-demo [--help | --version]\n"
    "Shows two Bézier curves above a lit Bézier surface in an OpenGL window.\n"
    "\n"
    "Mouse: left drag turns the scene (released while moving, it keeps spinning),\n"
    "  right drag pans it, the wheel moves the camera nearer or farther, a click\n"
    "  stops the spin.\n"
    "Keys: 0-7 lights, A antialiasing, B blending, M fog, N stationary room,\n"
    "  T texturing, = and - ambient light, Enter maximise or restore,\n"
    "  F1 about box, Esc close.\n"
    "\n"
    "Options:\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Environment:\n"
    "  DISPLAY          the X11 display to open\n"
    "  WAYLAND_DISPLAY  the Wayland display to open\n"
    "  SDL_VIDEODRIVER  the SDL video driver (offscreen only when asked for)\n";

constexpr int kUsageError = 2;

// Answers --help and --version, and refuses anything else, before any
// display is opened. Returns the exit code, or -1 to run the program.
int HandleArguments(int argc, char** argv) {
  if (argc <= 1) return -1;
  const bool help = std::strcmp(argv[1], "--help") == 0;
  const bool version = std::strcmp(argv[1], "--version") == 0;
  if (argc == 2 && help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && version) {
    std::puts("ostrel-demo " OSTREL_VERSION);
    return 0;
  }
  // The first argument not understood: an unknown one, or one after an option.
  std::fprintf(stderr, "ostrel-demo: unrecognised argument '%s'\n", argv[help || version ? 2 : 1]);
  std::fputs(kUsage, stderr);
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = HandleArguments(argc, argv); status >= 0) return status;
  try {
    Application->AppId = OSTREL_DEMO_APP_ID;
    Application->Initialize();
    Application->CreateForm(Form1);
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
