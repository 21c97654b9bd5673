// The program entry: the application with its main form Form1.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "Forms.h"
#include "OstrelSnapshot.h"
#include "ProgramInfo.h"
#include "SysUtils.h"
#include "Unit1.h"

namespace {

constexpr const char* kUsage =
    "Usage: ostrel-demo [--help | --version]\n"
    "       ostrel-demo [--view TEXT|FILE.png] [--size WxH] [--snapshot FILE.png]\n"
    "Shows two Bézier curves above a lit Bézier surface in an OpenGL window.\n"
    "\n"
    "Mouse: left drag turns the scene (released while moving, it keeps spinning),\n"
    "  right drag pans it, the wheel moves the camera nearer or farther, a click\n"
    "  stops the spin.\n"
    "Keys: 0-7 lights, A antialiasing, B blending, M fog, N stationary room,\n"
    "  T texturing, = and - ambient light, Enter maximise or restore,\n"
    "  F1 about box, Esc close.\n"
    "View keys: Ctrl+S snapshot to the pictures folder, Ctrl+C copy the view,\n"
    "  Ctrl+V paste a view, Home back to the start view; a snapshot dropped on\n"
    "  the window restores its view.\n"
    "\n"
    "Options:\n"
    "  --help               print this help and exit\n"
    "  --version            print the version and exit\n"
    "  --view TEXT          start with this view (as Ctrl+C copies it: ostrel-view/1\n"
    "                       r=10 phi=350 theta=0 x=0 y=0), without the start-up spin\n"
    "  --view FILE.png      start with the view stored in a snapshot\n"
    "  --size WxH           the client area's size in pixels\n"
    "  --snapshot FILE.png  draw the first frame, write it to FILE.png and exit\n"
    "                       (no input needed; works on SDL_VIDEODRIVER=offscreen)\n"
    "\n"
    "Environment:\n"
    "  DISPLAY          the X11 display to open\n"
    "  WAYLAND_DISPLAY  the Wayland display to open\n"
    "  SDL_VIDEODRIVER  the SDL video driver (offscreen only when asked for)\n"
    "  HOME             the home folder: Ctrl+S writes there without a pictures folder\n"
    "  XDG_CONFIG_HOME  where user-dirs.dirs names the pictures folder (XDG_PICTURES_DIR)\n";

constexpr int kUsageError = 2;
constexpr int kLargestSide = 16384;

// What the command line asks for.
struct TOptions {
  std::optional<TOstrelView> View;
  std::optional<std::string> Snapshot;
  std::optional<std::pair<int, int>> Size;
};

// The view of --view: a view's text, or the view a snapshot keeps.
bool ParseView(const std::string& value, TOstrelView& view, std::string& reason) {
  if (value.rfind("ostrel-view/", 0) == 0) return TOstrelView::FromText(value, view, reason);
  return ReadSnapshotView(value, view, reason);
}

// WxH with whole numbers from 1 to kLargestSide.
bool ParseSize(std::string_view value, std::pair<int, int>& size) {
  const std::size_t x = value.find('x');
  if (x == std::string_view::npos) return false;
  const auto number = [](std::string_view text, int& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= 1 && out <= kLargestSide;
  };
  return number(value.substr(0, x), size.first) && number(value.substr(x + 1), size.second);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "ostrel-demo: %s\n", message.c_str());
  std::fputs(kUsage, stderr);
  return kUsageError;
}

// Answers --help and --version and reads the options, refusing anything
// else, before any display is opened. Returns the exit code, or -1 to run
// the program with the options.
int HandleArguments(int argc, char** argv, TOptions& options) {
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
  if (help || version) return UsageError(std::string("unrecognised argument '") + argv[2] + "'");
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i], value;
    const bool known = name == "--view" || name == "--snapshot" || name == "--size";
    if (!known) return UsageError("unrecognised argument '" + name + "'");
    if (i + 1 >= argc) return UsageError(name + " needs a value");
    value = argv[++i];
    if (name == "--view") {
      if (options.View) return UsageError("--view given twice");
      TOstrelView view;
      std::string reason;
      if (!ParseView(value, view, reason)) return UsageError("bad --view '" + value + "': " + reason);
      options.View = view;
    } else if (name == "--snapshot") {
      if (options.Snapshot) return UsageError("--snapshot given twice");
      if (value.empty()) return UsageError("--snapshot needs a file name");
      options.Snapshot = value;
    } else {
      if (options.Size) return UsageError("--size given twice");
      std::pair<int, int> size;
      if (!ParseSize(value, size))
        return UsageError("bad --size '" + value + "': expected WxH, each from 1 to " + std::to_string(kLargestSide));
      options.Size = size;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (const int status = HandleArguments(argc, argv, options); status >= 0) return status;
  try {
    Application->AppId = OSTREL_DEMO_APP_ID;
    Application->Initialize();
    if (options.Size)
      Application->CreateForm(Form1, options.Size->first, options.Size->second);
    else
      Application->CreateForm(Form1);
    if (options.View) {
      // Stops the start-up spin; Home comes back here.
      Form1->SetStartView(*options.View);
      Form1->ApplyView(*options.View);
    }
    if (options.Snapshot) {
      std::string reason;
      const bool saved = Form1->SaveSnapshot(*options.Snapshot, &reason);
      if (!saved) std::fprintf(stderr, "ostrel-demo: %s: %s\n", options.Snapshot->c_str(), reason.c_str());
      Application->Finalize();
      return saved ? 0 : 1;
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
