/*
 * Turns a viewer's command line into a result that either runs the program with its options or
 * exits with a text and a status, and later carries those options out on the viewer.
 * ParseViewerOptions walks the arguments once and stops at the first one it refuses, through
 * Refused, which adds the usage. When the result's Run is false, its texts go to ExitWithOptions;
 * otherwise ApplyViewerOptions follows once the viewer exists. The calls share no state but the
 * result handed along.
 */
#include "OstrelOptions.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "SnapshotView.h"

namespace {

// The options, the mouse, the framework's keys and the environment: the
// part of the usage every viewer shares.
constexpr const char* kControls =
    "Mouse: left drag turns the scene, right drag pans it, the wheel moves the\n"
    "  camera nearer or farther, a click stops the spin. A left drag released\n"
    "  spins on at the step of its last move, even when the pointer rested\n"
    "  before the release.\n"
    "Window keys: Enter maximise or restore, F1 about box, Esc close.\n"
    "View keys: Ctrl+S snapshot to the pictures folder, Ctrl+C copy the view,\n"
    "  Ctrl+V paste a view, Home back to the start view, Shift+Home frame the\n"
    "  scene; a snapshot dropped on the window restores its view.\n";

constexpr const char* kOptions =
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

// Differs from the 1 that ApplyViewerOptions returns for a failed snapshot, so a script can tell
// the two apart.
constexpr int kUsageError = 2;

// The view of --view: a view's text, or the view a snapshot keeps.
bool ParseView(const std::string& value, TOstrelView& view, std::string& reason) {
  // With position 0, rfind matches just at the start. A file whose path begins with this prefix is
  // therefore read as text; written with ./ in front it reaches the snapshot reader.
  if (value.rfind("ostrel-view/", 0) == 0) return TOstrelView::FromText(value, view, reason);
  return ReadSnapshotView(value, view, reason);
}

// WxH with whole numbers from 1 to kLargestClientSide.
bool ParseSize(std::string_view value, TClientSize& size) {
  const std::size_t x = value.find('x');
  if (x == std::string_view::npos) return false;
  // from_chars takes no leading blank or plus sign and reports an empty or overflowing number as
  // an error; the end check refuses leftovers. So 800x600x2 splits at the first x and fails on
  // "600x2".
  const auto number = [](std::string_view text, int& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= 1 && out <= kLargestClientSide;
  };
  // A false result may leave size half filled, so the caller must drop it.
  return number(value.substr(0, x), size.Width) && number(value.substr(x + 1), size.Height);
}

// Run keeps its default of false, which tells the caller to exit.
TOptionsResult Refused(const TViewerProgram& program, const std::string& reason) {
  TOptionsResult result;
  result.ExitStatus = kUsageError;
  result.Error = program.Name + ": " + reason + "\n" + ViewerUsage(program);
  return result;
}

TOptionsResult Answered(std::string output) {
  TOptionsResult result;
  result.Output = std::move(output);
  return result;
}

}  // namespace

const char* OstrelFrameworkVersion() { return OSTREL_FRAMEWORK_VERSION; }

std::string ViewerUsage(const TViewerProgram& Program) {
  const std::string& name = Program.Name;
  std::string text = "Usage: " + name + " [--help | --version]\n       " + name +
                     " [--view TEXT|FILE.png] [--size WxH] [--snapshot FILE.png]\n";
  text += Program.Summary;
  // Summary and Keys end in their own line break, so the one added after each makes a blank line
  // between the parts.
  text += "\n";
  text += kControls;
  text += Program.Keys;
  text += "\n";
  text += kOptions;
  return text;
}

std::string ViewerVersion(const TViewerProgram& Program) {
  const std::string version = Program.Version.empty() ? "" : " " + Program.Version;
  return Program.Name + version + "\nOstrel " + OstrelFrameworkVersion() + "\n";
}

TOptionsResult ParseViewerOptions(int Argc, const char* const Argv[], const TViewerProgram& Program) {
  TOptionsResult result;
  result.Run = true;
  // Also keeps Argv[1] from being read when Argc is 0.
  if (Argc <= 1) return result;
  const std::string first = Argv[1];
  const bool help = first == "--help";
  const bool version = first == "--version";
  if (Argc == 2 && help) return Answered(ViewerUsage(Program));
  if (Argc == 2 && version) return Answered(ViewerVersion(Program));
  // Argc is at least 3 here, because both lone forms have returned, so Argv[2] exists. The
  // argument after --help or --version is the one named.
  if (help || version) return Refused(Program, std::string("unrecognised argument '") + Argv[2] + "'");
  TViewerOptions& options = result.Options;
  for (int i = 1; i < Argc; ++i) {
    const std::string name = Argv[i];
    const bool known = name == "--view" || name == "--snapshot" || name == "--size";
    // --help or --version after another option ends up here too: --size 800x600 --help is refused
    // for '--help'.
    if (!known) return Refused(Program, "unrecognised argument '" + name + "'");
    if (i + 1 >= Argc) return Refused(Program, name + " needs a value");
    // This step and the loop's own pass over name and value together. The value is taken as it
    // stands, leading dashes included.
    const std::string value = Argv[++i];
    if (name == "--view") {
      if (options.View) return Refused(Program, "--view given twice");
      TOstrelView view;
      std::string reason;
      if (!ParseView(value, view, reason)) return Refused(Program, "bad --view '" + value + "': " + reason);
      options.View = view;
    } else if (name == "--snapshot") {
      if (options.Snapshot) return Refused(Program, "--snapshot given twice");
      if (value.empty()) return Refused(Program, "--snapshot needs a file name");
      options.Snapshot = value;
    } else {
      if (options.Size) return Refused(Program, "--size given twice");
      TClientSize size;
      if (!ParseSize(value, size))
        return Refused(
            Program, "bad --size '" + value + "': expected WxH, each from 1 to " + std::to_string(kLargestClientSide));
      options.Size = size;
    }
  }
  return result;
}

int ExitWithOptions(const TOptionsResult& Result) {
  std::fputs(Result.Output.c_str(), stdout);
  std::fputs(Result.Error.c_str(), stderr);
  // Pushes the text out before the caller ends the process.
  std::fflush(stdout);
  return Result.ExitStatus;
}

// The view is applied before the snapshot is taken, so both options together write the asked view.
std::optional<int> ApplyViewerOptions(TOstrel& Viewer, const TViewerOptions& Options, const TViewerProgram& Program) {
  if (Options.View) {
    // Stops the start-up spin; Home comes back here.
    Viewer.SetStartView(*Options.View);
    Viewer.ApplyView(*Options.View);
  }
  if (!Options.Snapshot) return std::nullopt;
  std::string reason;
  if (Viewer.SaveSnapshot(*Options.Snapshot, &reason)) return 0;
  std::fprintf(stderr, "%s: %s: %s\n", Program.Name.c_str(), Options.Snapshot->c_str(), reason.c_str());
  return 1;
}
