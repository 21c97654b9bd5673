// The program entry: the application with its main form Form1.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "ExtCtrls.h"
#include "Forms.h"
#include "OstrelRecording.h"
#include "OstrelSnapshot.h"
#include "OstrelTiles.h"
#include "ProgramInfo.h"
#include "SysUtils.h"
#include "Unit1.h"

namespace {

constexpr const char* kUsage =
    "Usage: ostrel-demo [--help | --version]\n"
    "       ostrel-demo [--view TEXT|FILE.png] [--size WxH] [--spin SPEEDPHI,SPEEDTHETA]\n"
    "                   [--snapshot FILE.png | --record DIR --frames N] [--supersample K]\n"
    "Shows two Bézier curves above a lit Bézier surface in an OpenGL window.\n"
    "\n"
    "Mouse: left drag turns the scene (released while moving, it keeps spinning),\n"
    "  right drag pans it, the wheel moves the camera nearer or farther, a click\n"
    "  stops the spin.\n"
    "Keys: 0-7 lights, A antialiasing, B blending, M fog, N stationary room,\n"
    "  T texturing, = and - ambient light, Enter maximise or restore,\n"
    "  F1 about box, Esc close.\n"
    "View keys: Ctrl+S snapshot to the pictures folder, Ctrl+Shift+S one of 4x\n"
    "  the window's size, Ctrl+R start or stop recording the frames, Ctrl+C copy\n"
    "  the view, Ctrl+V paste a view, Home back to the start view; a snapshot\n"
    "  dropped on the window restores its view.\n"
    "\n"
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
constexpr int kLargestSide = 16384;

// What the command line asks for.
struct TOptions {
  std::optional<TOstrelView> View;
  std::optional<std::string> Snapshot;
  std::optional<std::pair<int, int>> Size;
  std::optional<int> Supersample;
  std::optional<std::string> Record;
  std::optional<int> Frames;
  std::optional<std::pair<float, float>> Spin;
};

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

// The view of --view: a view's text, or the view a snapshot keeps.
bool ParseView(const std::string& value, TOstrelView& view, std::string& reason) {
  if (value.rfind("ostrel-view/", 0) == 0) return TOstrelView::FromText(value, view, reason);
  return ReadSnapshotView(value, view, reason);
}

// WxH with whole numbers from 1 to kLargestSide.
bool ParseSize(std::string_view value, std::pair<int, int>& size) {
  const std::size_t x = value.find('x');
  if (x == std::string_view::npos) return false;
  const auto number = [](std::string_view text, int& out) { return ParseInt(text, 1, kLargestSide, out); };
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
    const bool known = name == "--view" || name == "--snapshot" || name == "--size" || name == "--supersample" ||
                       name == "--record" || name == "--frames" || name == "--spin";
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
    } else if (name == "--supersample") {
      if (options.Supersample) return UsageError("--supersample given twice");
      int k = 0;
      if (!ParseInt(value, 1, kMaxSupersample, k))
        return UsageError("bad --supersample '" + value + "': expected 1 to " + std::to_string(kMaxSupersample));
      options.Supersample = k;
    } else if (name == "--record") {
      if (options.Record) return UsageError("--record given twice");
      if (value.empty()) return UsageError("--record needs a folder");
      if (const std::string reason = RecordingFolderError(value); !reason.empty())
        return UsageError("bad --record '" + value + "': " + reason);
      options.Record = value;
    } else if (name == "--frames") {
      if (options.Frames) return UsageError("--frames given twice");
      int frames = 0;
      if (!ParseInt(value, 1, kMostFrames, frames))
        return UsageError("bad --frames '" + value + "': expected 1 to " + std::to_string(kMostFrames));
      options.Frames = frames;
    } else if (name == "--spin") {
      if (options.Spin) return UsageError("--spin given twice");
      std::pair<float, float> spin;
      if (!ParseSpin(value, spin)) return UsageError("bad --spin '" + value + "': expected SPEEDPHI,SPEEDTHETA");
      options.Spin = spin;
    } else {
      if (options.Size) return UsageError("--size given twice");
      std::pair<int, int> size;
      if (!ParseSize(value, size))
        return UsageError("bad --size '" + value + "': expected WxH, each from 1 to " + std::to_string(kLargestSide));
      options.Size = size;
    }
  }
  if (options.Record && options.Snapshot) return UsageError("--record and --snapshot cannot go together");
  if (options.Record.has_value() != options.Frames.has_value())
    return UsageError(options.Record ? "--record needs --frames" : "--frames needs --record");
  if (options.Supersample && !options.Record && !options.Snapshot)
    return UsageError("--supersample needs --snapshot or --record");
  return -1;
}

// The size a window takes for a picture of Size: the picture's own while it
// is no larger than a screen's, when the window's frame is the picture;
// beyond that a small window, and the picture is drawn in tiles.
constexpr int kLargestWindowSide = 4096;
constexpr int kTilingWindowSide = 1024;
std::pair<int, int> WindowSize(std::pair<int, int> size) {
  if (size.first <= kLargestWindowSide && size.second <= kLargestWindowSide) return size;
  return {std::min(size.first, kTilingWindowSide), std::min(size.second, kTilingWindowSide)};
}

// One updating line on stderr while it is a terminal, nothing otherwise.
class TProgressLine {
 public:
  explicit TProgressLine(const char* what) : FWhat(what), FShown(isatty(STDERR_FILENO) == 1) {}
  ~TProgressLine() {
    if (FShown && FWritten) std::fputc('\n', stderr);
  }
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;
  void operator()(int done, int total) {
    if (!FShown) return;
    std::fprintf(stderr, "\rostrel-demo: %s %d of %d", FWhat, done, total);
    FWritten = true;
  }

 private:
  const char* FWhat;
  bool FShown, FWritten = false;
};

// --snapshot: the window's frame when the window is the picture's size and
// no supersampling is asked for, else the picture drawn in tiles.
int WriteSnapshot(const TOptions& options) {
  std::string reason;
  const int k = options.Supersample.value_or(1);
  const bool sized = options.Size.has_value();
  const int width = sized ? options.Size->first : Form1->ClientWidth();
  const int height = sized ? options.Size->second : Form1->ClientHeight();
  bool written = false;
  if (k == 1 && Form1->ClientWidth() == width && Form1->ClientHeight() == height) {
    written = Form1->SaveSnapshot(*options.Snapshot, &reason);
  } else {
    TProgressLine progress("tiles");
    const TPngWriteResult result =
        WritePicture(*Form1, *options.Snapshot, width, height, k, true, [&](int d, int t) { progress(d, t); });
    written = result.Ok();
    if (!written) reason = PngErrorText(result.Error, result.Detail);
  }
  if (written) return 0;
  std::fprintf(stderr, "ostrel-demo: %s: %s\n", options.Snapshot->c_str(), reason.c_str());
  return 1;
}

// --record: the spin frame by frame on the stepped clock.
int WriteRecording(const TOptions& options) {
  TSpinRecording recording;
  recording.Folder = *options.Record;
  recording.Frames = *options.Frames;
  if (options.Size) std::tie(recording.Width, recording.Height) = *options.Size;
  recording.Supersample = options.Supersample.value_or(1);
  TProgressLine progress("frames");
  std::string reason;
  if (RecordSpin(
          *Form1, recording, [] { return StepTimers(10); }, [&](int d, int t) { progress(d, t); }, reason))
    return 0;
  std::fprintf(stderr, "ostrel-demo: %s: %s\n", options.Record->c_str(), reason.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (const int status = HandleArguments(argc, argv, options); status >= 0) return status;
  try {
    Application->AppId = OSTREL_DEMO_APP_ID;
    Application->Initialize();
    // Before any timer starts: every tick of the recording counts from here.
    if (options.Record) UseSteppedClock();
    if (options.Size) {
      const std::pair<int, int> window = options.Snapshot || options.Record ? WindowSize(*options.Size) : *options.Size;
      Application->CreateForm(Form1, window.first, window.second);
    } else {
      Application->CreateForm(Form1);
    }
    if (options.View) {
      // Stops the start-up spin; Home comes back here.
      Form1->SetStartView(*options.View);
      Form1->ApplyView(*options.View);
    }
    if (options.Spin) Form1->StartFreeRotation(options.Spin->first, options.Spin->second, -1);
    if (options.Snapshot) return WriteSnapshot(options);
    if (options.Record) return WriteRecording(options);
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
