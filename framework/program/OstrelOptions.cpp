#include "OstrelOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "ExtCtrls.h"
#include "form/OstrelKeys.h"
#include "pictures/OptionPictures.h"
#include "pictures/SnapshotView.h"

namespace {

// The mouse, before the framework's keys (form/OstrelKeys.h): the part of
// the usage every viewer shares, with the options and the environment.
constexpr const char* kControls =
    "Mouse: left drag turns the scene, right drag pans it, the wheel moves the\n"
    "  camera nearer or farther, a click stops the spin. A left drag released\n"
    "  spins on at the step of its last move, even when the pointer rested\n"
    "  before the release. Shift+click points at what is under the pointer;\n"
    "  a double click turns about that point where the viewer allows it.\n";

constexpr const char* kOptions =
    "Options:\n"
    "  --help               print this help and exit\n"
    "  --version            print the version and exit\n"
    "  --view TEXT          start with this view (as Ctrl+C copies it: ostrel-view/1\n"
    "                       r=10 phi=350 theta=0 x=0 y=0), without the start-up spin\n"
    "  --view FILE.png      start with the view stored in a snapshot\n"
    "  --size WxH           the client area's size in pixels\n"
    "  --snapshot FILE.png  draw the first frame, write it to FILE.png and exit\n"
    "                       (no input needed; works on SDL_VIDEODRIVER=offscreen);\n"
    "                       with --size, any size up to 16384x16384\n"
    "  --supersample K      draw --snapshot or --record K times larger (1 to 4)\n"
    "                       and average K x K blocks\n"
    "  --record DIR         write --frames N frames of the spin to DIR (made if\n"
    "                       missing, refused if not empty) as 000001.png, ...,\n"
    "                       frame k after k-1 steps of 10 ms, and exit; the same\n"
    "                       files on every run\n"
    "  --frames N           how many frames --record writes\n"
    "  --spin PHI,THETA     after the view, spin at these speeds (pixels of a\n"
    "                       drag's last move, as a released drag sets them)\n"
    "\n"
    "Environment:\n"
    "  DISPLAY          the X11 display to open\n"
    "  WAYLAND_DISPLAY  the Wayland display to open\n"
    "  SDL_VIDEODRIVER  the SDL video driver (offscreen only when asked for)\n"
    "  HOME             the home folder: Ctrl+S writes there without a pictures folder\n"
    "  XDG_CONFIG_HOME  where user-dirs.dirs names the pictures folder (XDG_PICTURES_DIR)\n";

constexpr int kUsageError = 2;

// The view of --view: a view's text, or the view a snapshot keeps.
bool ParseView(const std::string& value, TOstrelView& view, std::string& reason) {
  if (value.rfind("ostrel-view/", 0) == 0) return TOstrelView::FromText(value, view, reason);
  return ReadSnapshotView(value, view, reason);
}

// WxH with whole numbers from 1 to kLargestClientSide.
bool ParseSize(std::string_view value, TClientSize& size) {
  const std::size_t x = value.find('x');
  if (x == std::string_view::npos) return false;
  const auto number = [](std::string_view text, int& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= 1 && out <= kLargestClientSide;
  };
  return number(value.substr(0, x), size.Width) && number(value.substr(x + 1), size.Height);
}

// The frames of --record: a whole number from 1.
constexpr int kMostFrames = 1000000;

// A whole number from low to high, nothing else in the text.
bool ParseInt(std::string_view text, int low, int high, int& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

// PHI,THETA: two finite numbers.
bool ParseSpin(std::string_view value, std::pair<float, float>& spin) {
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) return false;
  const auto number = [](std::string_view text, float& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
  };
  return number(value.substr(0, comma), spin.first) && number(value.substr(comma + 1), spin.second);
}

// The size a window takes for a picture larger than a screen.
constexpr int kLargestPictureWindowSide = 4096;
constexpr int kTilingWindowSide = 1024;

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

void DescribeKeys(TOstrel& Viewer, const std::vector<TKeyDescription>& Keys) {
  for (const TKeyDescription& key : Keys) Viewer.DescribeKey(key.Key, key.Shift, key.Text);
}

std::string ViewerUsage(const TViewerProgram& Program) {
  const std::string& name = Program.Name;
  const std::string indent(name.size(), ' ');
  std::string text = "Usage: " + name + " [--help | --version]\n       " + name +
                     " [--view TEXT|FILE.png] [--size WxH] [--spin SPEEDPHI,SPEEDTHETA]\n       " + indent +
                     " [--snapshot FILE.png | --record DIR --frames N] [--supersample K]\n";
  text += Program.Summary;
  text += "\n";
  text += kControls;
  text += FrameworkKeysUsage();
  text += Program.Keys;
  if (!Program.DescribedKeys.empty()) {
    text += "Keys of " + name + ", as the key help (?) shows them:\n";
    for (const TKeyDescription& key : Program.DescribedKeys) {
      std::string keyName = KeyName(key.Key, key.Shift);
      keyName.resize(std::max<std::size_t>(keyName.size(), 8), ' ');
      text += "  " + keyName + " " + key.Text + "\n";
    }
  }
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
  if (Argc <= 1) return result;
  const std::string first = Argv[1];
  const bool help = first == "--help";
  const bool version = first == "--version";
  if (Argc == 2 && help) return Answered(ViewerUsage(Program));
  if (Argc == 2 && version) return Answered(ViewerVersion(Program));
  if (help || version) return Refused(Program, std::string("unrecognised argument '") + Argv[2] + "'");
  TViewerOptions& options = result.Options;
  for (int i = 1; i < Argc; ++i) {
    const std::string name = Argv[i];
    const bool known = name == "--view" || name == "--snapshot" || name == "--size" || name == "--supersample" ||
                       name == "--record" || name == "--frames" || name == "--spin";
    if (!known) return Refused(Program, "unrecognised argument '" + name + "'");
    if (i + 1 >= Argc) return Refused(Program, name + " needs a value");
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
    } else if (name == "--supersample") {
      if (options.Supersample) return Refused(Program, "--supersample given twice");
      int k = 0;
      if (!ParseInt(value, 1, kMaxSupersample, k))
        return Refused(Program, "bad --supersample '" + value + "': expected 1 to " + std::to_string(kMaxSupersample));
      options.Supersample = k;
    } else if (name == "--record") {
      if (options.Record) return Refused(Program, "--record given twice");
      if (value.empty()) return Refused(Program, "--record needs a folder");
      if (const std::string reason = RecordingFolderError(value); !reason.empty())
        return Refused(Program, "bad --record '" + value + "': " + reason);
      options.Record = value;
    } else if (name == "--frames") {
      if (options.Frames) return Refused(Program, "--frames given twice");
      int frames = 0;
      if (!ParseInt(value, 1, kMostFrames, frames))
        return Refused(Program, "bad --frames '" + value + "': expected 1 to " + std::to_string(kMostFrames));
      options.Frames = frames;
    } else if (name == "--spin") {
      if (options.Spin) return Refused(Program, "--spin given twice");
      std::pair<float, float> spin;
      if (!ParseSpin(value, spin)) return Refused(Program, "bad --spin '" + value + "': expected SPEEDPHI,SPEEDTHETA");
      options.Spin = spin;
    } else {
      if (options.Size) return Refused(Program, "--size given twice");
      TClientSize size;
      if (!ParseSize(value, size))
        return Refused(
            Program, "bad --size '" + value + "': expected WxH, each from 1 to " + std::to_string(kLargestClientSide));
      options.Size = size;
    }
  }
  if (options.Record && options.Snapshot) return Refused(Program, "--record and --snapshot cannot go together");
  if (options.Record.has_value() != options.Frames.has_value())
    return Refused(Program, options.Record ? "--record needs --frames" : "--frames needs --record");
  if (options.Supersample && !options.Record && !options.Snapshot)
    return Refused(Program, "--supersample needs --snapshot or --record");
  return result;
}

void PrepareViewerOptions(const TViewerOptions& Options) {
  if (Options.Record) UseSteppedClock();
}

std::optional<TClientSize> ViewerWindowSize(const TViewerOptions& Options) {
  if (!Options.Size) return std::nullopt;
  const TClientSize size = *Options.Size;
  const bool picture = Options.Snapshot || Options.Record;
  if (!picture || (size.Width <= kLargestPictureWindowSide && size.Height <= kLargestPictureWindowSide)) return size;
  return TClientSize{std::min(size.Width, kTilingWindowSide), std::min(size.Height, kTilingWindowSide)};
}

int ExitWithOptions(const TOptionsResult& Result) {
  std::fputs(Result.Output.c_str(), stdout);
  std::fputs(Result.Error.c_str(), stderr);
  std::fflush(stdout);
  return Result.ExitStatus;
}

std::optional<int> ApplyViewerOptions(TOstrel& Viewer, const TViewerOptions& Options, const TViewerProgram& Program) {
  if (Options.View) {
    // Stops the start-up spin; Home comes back here.
    Viewer.SetStartView(*Options.View);
    Viewer.ApplyView(*Options.View);
  }
  if (Options.Spin) Viewer.StartFreeRotation(Options.Spin->first, Options.Spin->second, -1);
  if (!Options.Snapshot && !Options.Record) return std::nullopt;
  TOptionPicture picture;
  if (Options.Size) {
    picture.Width = Options.Size->Width;
    picture.Height = Options.Size->Height;
  }
  picture.Supersample = Options.Supersample.value_or(1);
  picture.Program = Program.Name;
  std::string reason;
  const bool written = Options.Snapshot
                           ? WriteSnapshotOption(Viewer, *Options.Snapshot, picture, reason)
                           : WriteRecordOption(Viewer, *Options.Record, Options.Frames.value_or(1), picture, reason);
  if (written) return 0;
  const std::string& target = Options.Snapshot ? *Options.Snapshot : *Options.Record;
  std::fprintf(stderr, "%s: %s: %s\n", Program.Name.c_str(), target.c_str(), reason.c_str());
  return 1;
}
