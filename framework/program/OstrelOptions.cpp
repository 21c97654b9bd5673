/*
 * Turns a viewer's command line into settings and carries them out on the viewer.
 * ParseViewerOptions reads the words from left to right, checks each value as it meets it and then
 * the combinations; it gives back either options to run with, or a text to print and an exit
 * status. The same program declaration feeds the parser and the help text, so the two agree on the
 * program's own options. ApplyViewerOptions takes the parsed options as consistent and does not
 * repeat the checks; it ends either with nothing, for a normal run, or with the exit status of a
 * finished picture or recording.
 */
#include "OstrelOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include "ExtCtrls.h"
#include "form/OstrelKeys.h"
#include "form/OstrelWords.h"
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

// Printed as it stands, in English only. The limits and defaults quoted in it are literal text,
// not built from the constants the parser uses, so a change to one of those has to be repeated
// here.
constexpr const char* kOptions =
    "Options:\n"
    "  --help               print this help and exit\n"
    "  --version            print the version and exit\n"
    "  --view TEXT          start with this view (as Ctrl+C copies it: ostrel-view/1\n"
    "                       r=10 phi=350 theta=0 x=0 y=0), without the start-up spin;\n"
    "                       px= py= pz= (the pivot) and fov= left out keep the viewer's\n"
    "  --view FILE.png      start with the view stored in a snapshot\n"
    "  --size WxH           the client area's size in pixels\n"
    "  --snapshot FILE.png  draw the first frame, write it to FILE.png and exit\n"
    "                       (no input needed; works on SDL_VIDEODRIVER=offscreen);\n"
    "                       with --size, any size up to 16384x16384\n"
    "  --supersample K      draw --snapshot or --record K times larger (1 to 4)\n"
    "                       and average K x K blocks\n"
    "  --record DIR         write --frames N frames of the spin to DIR (made if\n"
    "                       missing, refused if not empty) as 000001.png, ...,\n"
    "                       frame k (k-1)/F s of the spin after frame 1 (F: --fps),\n"
    "                       and exit; the same files on every run\n"
    "  --record FILM        the same frames as one film: FILM.mkv (FFV1, lossless),\n"
    "                       FILM.mp4 (H.264) or FILM.webm (VP9); refused if there\n"
    "                       is a file of that name\n"
    "  --frames N           how many frames --record writes\n"
    "  --spin PHI,THETA     after the view, spin at these speeds (pixels of a\n"
    "                       drag's last move, as a released drag sets them)\n"
    "  --damping D          the spin's damping (0: it never slows); --record\n"
    "                       without it spins at a constant speed\n"
    "  --turntable N        with --record, N frames of one whole turn about the\n"
    "                       pivot from the start view (frame N+1 would be frame 1)\n"
    "  --path FILE          play the camera path in FILE (ostrel-path/1, as\n"
    "                       Ctrl+Shift+C copies it); with --record, its --frames N\n"
    "                       frames span the path at one speed, first view to last\n"
    "  --loop               --path goes on from its last view to its first (with\n"
    "                       --record, frame N+1 would be frame 1)\n"
    "  --fps F              a film's frames a second (1 to 1000, 100 if not given);\n"
    "                       a recorded spin moves 1/F s of its time a frame\n";

constexpr const char* kEnvironment =
    "\n"
    "Environment:\n"
    "  DISPLAY          the X11 display to open\n"
    "  WAYLAND_DISPLAY  the Wayland display to open\n"
    "  SDL_VIDEODRIVER  the SDL video driver (offscreen only when asked for)\n"
    "  HOME             the home folder: Ctrl+S writes there without a pictures folder\n"
    "  XDG_CONFIG_HOME  where user-dirs.dirs names the pictures folder (XDG_PICTURES_DIR)\n";

// The exit status for a mistake on the command line. A program that declares its options wrongly
// gives 1 instead, and so does a picture or recording that could not be written.
constexpr int kUsageError = 2;

// --fps: a whole number of frames a second, and the recording's own.
constexpr int kMostFramesPerSecond = 1000;
// Taken by ApplyViewerOptions when --fps is absent; the help text quotes the same number.
constexpr int kRecordingFramesPerSecond = 100;

// --path's file: a regular file of at most a few MiB holding a path's text.
bool ReadCameraPathFile(const std::string& path, TCameraPath& out, std::string& reason) {
  // The buffer below is one byte longer than this limit, so a file over it is told from one of
  // exactly 4 MiB without being read whole.
  constexpr std::size_t kMost = 4 << 20;
  std::error_code error;
  // Asked before the file is opened, because opening a pipe could wait for a writer. status()
  // follows links, so a link to a regular file is accepted.
  const auto status = std::filesystem::status(path, error);
  if (error || status.type() != std::filesystem::file_type::regular) {
    reason = Lang("to nie jest plik", "not a file");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text(kMost + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer ends the read early and puts the stream in a failed state, yet
  // its bytes are here. gcount says how many, and the resize cuts off the zeros the buffer was
  // filled with.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMost) {
    reason = Lang("plik jest za duży", "the file is too large");
    return false;
  }
  return TCameraPath::FromText(text, out, &reason);
}

// The view of --view: a view's text, or the view a snapshot keeps.
bool ParseView(const std::string& value, TOstrelView& view, std::string& reason) {
  // Only this prefix marks a view's text; any other value is taken as a file name, so a text with
  // a mistyped prefix is looked for on the disk. ParseViewerOptions tests the same prefix again to
  // find the fields left out, and the two tests have to stay alike.
  if (value.rfind("ostrel-view/", 0) == 0) return TOstrelView::FromText(value, view, reason);
  return ReadSnapshotView(value, view, reason);
}

// WxH with whole numbers from 1 to kLargestClientSide.
bool ParseSize(std::string_view value, TClientSize& size) {
  // The split is at the first x. "800x600" gives 800 and 600; in "800x600x2" the second part is
  // "600x2", where the number stops before the end of the text, so it is refused. An empty part,
  // as in "800x", is refused as no number.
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

// The options every viewer takes on a line of others (--help and --version
// are answered alone).
constexpr std::string_view kFrameworkOptions[] = {"--view",      "--snapshot", "--size", "--supersample",
                                                  "--record",    "--frames",   "--spin", "--damping",
                                                  "--turntable", "--path",     "--loop", "--fps"};
// The match is exact, with the dashes. A name added to the list also needs its own branch in
// ParseViewerOptions, because the last else there takes whatever known name is left as --size.
bool FrameworkOption(std::string_view name) {
  return std::find(std::begin(kFrameworkOptions), std::end(kFrameworkOptions), name) != std::end(kFrameworkOptions);
}

// A whole number from low to high, nothing else in the text.
bool ParseInt(std::string_view text, int low, int high, int& out) {
  // from_chars skips no spaces, accepts no plus sign and ignores the locale. The end test refuses
  // "12a", and a number too large for an int comes back as an error. A number out of range is
  // still written to out, so out counts only when the result is true.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

// PHI,THETA: two finite numbers.
bool ParseSpin(std::string_view value, std::pair<float, float>& spin) {
  // The comma always separates, so decimals take a dot in every locale: "-3,2.5" gives -3 and 2.5.
  // from_chars also accepts "inf" and "nan" for a float, which is why each number must pass
  // isfinite.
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
// The longest side of the window once either side of the picture is over the limit above; a
// shorter side keeps its length, so a 10000x500 picture gets a 1024x500 window.
constexpr int kTilingWindowSide = 1024;

// Makes a fresh result, so nothing parsed so far goes along with the refusal. The message has two
// lines: the program with the reason, then the pointer to --help.
TOptionsResult Refused(const TViewerProgram& program, const std::string& reason) {
  TOptionsResult result;
  result.ExitStatus = kUsageError;
  result.Error = program.Name + ": " + reason + "\n" + program.Name + " --help" +
                 Lang(" wymienia opcje.\n", " lists the options.\n");
  return result;
}

// A value or an argument as a refusal quotes it.
std::string Q(const std::string& text) { return Lang("„", "'") + text + Lang("”", "'"); }

std::string Unrecognised(const std::string& argument) {
  return Lang("nieznany argument ", "unrecognised argument ") + Q(argument);
}
std::string NeedsValue(const std::string& name) { return name + Lang(" wymaga wartości", " needs a value"); }
std::string GivenTwice(const std::string& name) { return name + Lang(" podano dwa razy", " given twice"); }
// Ends in a colon and a space for the caller to append the reason to: "bad --fps '0': " is
// followed by "expected 1 to 1000".
std::string Bad(const std::string& name, const std::string& value) {
  return Lang("zła wartość ", "bad ") + name + " " + Q(value) + ": ";
}

// Whether a word is an option's name: "-" alone (a file's usual name for
// standard input) and words not starting with a dash are arguments.
bool OptionLike(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

// How many arguments a program's usage of them takes: a word in brackets
// may be left out, one with "..." repeated.
struct TArgumentCount {
  std::size_t Least = 0, Most = 0;
  bool Unbounded = false;
  std::vector<std::string> Words;  // as named, without the brackets and "..."
};
// Splits the usage at spaces. "FILE [MORE...]" gives Least 1, Most 2, Unbounded true and the words
// FILE and MORE; the parser then ignores Most, since the last word may repeat.
TArgumentCount CountArguments(const std::string& usage) {
  TArgumentCount count;
  std::size_t pos = 0;
  while (pos < usage.size()) {
    const std::size_t start = usage.find_first_not_of(' ', pos);
    if (start == std::string::npos) break;
    // After the last word find gives npos, which min turns into the text's length, so pos can end
    // the loop.
    const std::size_t end = std::min(usage.find(' ', start), usage.size());
    std::string word = usage.substr(start, end - start);
    pos = end;
    // Both marks are read before the lines below remove them from the word.
    const bool optional = word.front() == '[';
    const bool repeated = word.find("...") != std::string::npos;
    // "FILE.xyz" keeps its dot: only the brackets and "..." go.
    std::erase_if(word, [](char c) { return c == '[' || c == ']'; });
    if (repeated) word.erase(word.find("..."), 3);
    count.Words.push_back(word);
    if (!optional) ++count.Least;
    ++count.Most;
    count.Unbounded = count.Unbounded || repeated;
  }
  return count;
}

// The help of one option: its name and value, then its lines beside them.
std::string OptionHelp(const TProgramOption& option) {
  // The column where the help begins, counted from 0, the same as in kOptions, so that the
  // program's options line up with the framework's.
  constexpr std::size_t kColumn = 23;
  std::string head = "  " + option.Name + (option.ValueName.empty() ? "" : " " + option.ValueName);
  std::string text;
  // Name and help need two spaces between them. A head of up to 21 characters shares the first
  // help line; a longer one gets a line to itself, and the help then starts below it after 23
  // blanks.
  if (head.size() + 2 > kColumn) {
    text = head + "\n";
    head.clear();
  }
  head.resize(kColumn, ' ');
  std::size_t pos = 0;
  bool first = true;
  // The body runs once even for an empty help, so the option's name is still printed. A newline at
  // the very end of the help adds no blank line, because pos then equals the size.
  do {
    const std::size_t end = std::min(option.Help.find('\n', pos), option.Help.size());
    text += (first ? head : std::string(kColumn, ' ')) + option.Help.substr(pos, end - pos) + "\n";
    first = false;
    pos = end + 1;
  } while (pos < option.Help.size());
  return text;
}

// The optional fields a view's text gives: px, py, pz and fov.
struct TGivenViewFields {
  bool PivotX = false, PivotY = false, PivotZ = false, FieldOfView = false;
};
// Looks at the keys alone, as it is called only for a text that has already been parsed
// successfully. "ostrel-view/1 r=10 px=2 fov=40" sets PivotX and FieldOfView and leaves the other
// two false.
TGivenViewFields GivenViewFields(std::string_view text) {
  TGivenViewFields given;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t\r\n", pos);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
    const std::string_view word = text.substr(start, end - start);
    pos = end;
    // Without an equals sign find gives npos and the whole word becomes the key, so the leading
    // "ostrel-view/1" simply matches none of the four.
    const std::string_view key = word.substr(0, word.find('='));
    given.PivotX = given.PivotX || key == "px";
    given.PivotY = given.PivotY || key == "py";
    given.PivotZ = given.PivotZ || key == "pz";
    given.FieldOfView = given.FieldOfView || key == "fov";
  }
  return given;
}

// A number's shortest text, the same in every locale.
void AppendShortest(std::string& out, double value) {
  // The shortest text of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // the buffer is large enough and the error code needs no test.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// For a request that printing alone fulfils. Run and ExitStatus keep the values TOptionsResult
// starts with; only the parser's own result sets Run.
TOptionsResult Answered(std::string output) {
  TOptionsResult result;
  result.Output = std::move(output);
  return result;
}

}  // namespace

const char* OstrelFrameworkVersion() { return OSTREL_FRAMEWORK_VERSION; }

// The empty ValueName is what makes this a switch: the parser then takes no value for it, and the
// help shows the name alone. The other factories start from this one.
TProgramOption TProgramOption::Switch(std::string Name, std::string Help) {
  TProgramOption option;
  option.Name = std::move(Name);
  option.Help = std::move(Help);
  return option;
}

// With no Check set, any value is accepted, even the empty one of "--name=". ValueName must not be
// empty, or the parser would treat the option as a switch.
TProgramOption TProgramOption::Text(std::string Name, std::string ValueName, std::string Help) {
  TProgramOption option = Switch(std::move(Name), std::move(Help));
  option.ValueName = std::move(ValueName);
  return option;
}

// Both bounds are included. The check only judges the text: the parser stores what was typed, and
// TViewerOptions::Integer converts it again when asked. With bounds 1 and 10, "10" passes, while
// "11", "1.5" and an empty value get the reason.
TProgramOption TProgramOption::Integer(std::string Name, std::string ValueName, std::string Help, long long Low,
                                       long long High) {
  TProgramOption option = Text(std::move(Name), std::move(ValueName), std::move(Help));
  option.Check = [Low, High](const std::string& value, std::string& reason) {
    long long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error == std::errc() && end == value.data() + value.size() && number >= Low && number <= High) return true;
    reason = Lang("oczekiwano liczby całkowitej od ", "expected a whole number from ") + std::to_string(Low) +
             Lang(" do ", " to ") + std::to_string(High);
    return false;
  };
  return option;
}

TProgramOption TProgramOption::Number(std::string Name, std::string ValueName, std::string Help, double Low,
                                      double High) {
  TProgramOption option = Text(std::move(Name), std::move(ValueName), std::move(Help));
  // isfinite is needed beside the range, because with an infinite High the value "inf" would pass
  // both comparisons. A NaN fails them by itself.
  option.Check = [Low, High](const std::string& value, std::string& reason) {
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error == std::errc() && end == value.data() + value.size() && std::isfinite(number) && number >= Low &&
        number <= High)
      return true;
    std::string low, high;
    // The shortest form shows a bound of 0.5 as "0.5", where std::to_string would write 0.500000.
    AppendShortest(low, Low);
    AppendShortest(high, High);
    reason = Lang("oczekiwano liczby od ", "expected a number from ") + low + Lang(" do ", " to ") + high;
    return false;
  };
  return option;
}

// The names in Own include their dashes, so the caller asks for "--name". A switch is stored with
// an empty value, so being there, not having a text, is what says it was given.
bool TViewerOptions::Has(std::string_view Name) const { return Own.find(std::string(Name)) != Own.end(); }

// Nothing for an option not given, but an empty text for a switch or for "--name=".
std::optional<std::string> TViewerOptions::Text(std::string_view Name) const {
  const auto found = Own.find(std::string(Name));
  if (found == Own.end()) return std::nullopt;
  return found->second;
}

// Converts the number the text starts with and does not look at what follows. For an option
// declared by TProgramOption::Integer the parser has already checked the whole text; for a plain
// Text option "12abc" would give 12.
std::optional<long long> TViewerOptions::Integer(std::string_view Name) const {
  const std::optional<std::string> text = Text(Name);
  long long number = 0;
  if (!text || std::from_chars(text->data(), text->data() + text->size(), number).ec != std::errc())
    return std::nullopt;
  return number;
}

// Like Integer above, it relies on the option's own Check for the rest of the text, for the range
// and for the value being finite.
std::optional<double> TViewerOptions::Number(std::string_view Name) const {
  const std::optional<std::string> text = Text(Name);
  double number = 0;
  if (!text || std::from_chars(text->data(), text->data() + text->size(), number).ec != std::errc())
    return std::nullopt;
  return number;
}

// Given Program.DescribedKeys, it shows the viewer the same list that ViewerUsage prints, so the
// key help and --help agree.
void DescribeKeys(TOstrel& Viewer, const std::vector<TKeyDescription>& Keys) {
  for (const TKeyDescription& key : Keys) Viewer.DescribeKey(key.Key, key.Shift, key.Text);
}

// Joins fixed parts with what the program declares; the sections for described keys and own
// options appear only when there are some. Summary gets a newline added here, while Keys is
// inserted as it is and has to end its own last line.
std::string ViewerUsage(const TViewerProgram& Program) {
  const std::string& name = Program.Name;
  // As wide as the program's name, so that the continued lines start under the first option and
  // not under the name.
  const std::string indent(name.size(), ' ');
  std::string text = "Usage: " + name + " [--help | --version]\n       " + name +
                     " [--view TEXT|FILE.png] [--size WxH] [--spin SPEEDPHI,SPEEDTHETA] [--damping D]\n       " +
                     indent + " [--path FILE [--loop]] [--snapshot FILE.png |\n       " + indent +
                     " --record DIR|FILM --frames N | --record DIR|FILM --turntable N]\n       " + indent +
                     " [--supersample K] [--fps F]\n";
  // The program's own options and arguments, on lines of their own.
  std::string own;
  for (const TProgramOption& option : Program.Options)
    own += " [" + option.Name + (option.ValueName.empty() ? "" : " " + option.ValueName) + "]";
  if (!Program.Arguments.empty()) own += " " + Program.Arguments;
  if (!own.empty()) text += "       " + indent + own + "\n";
  text += Program.Summary;
  text += "\n";
  text += kControls;
  text += FrameworkKeysUsage();
  text += Program.Keys;
  if (!Program.DescribedKeys.empty()) {
    text += "Keys of " + name + ", as the key help (?) shows them:\n";
    for (const TKeyDescription& key : Program.DescribedKeys) {
      std::string keyName = KeyName(key.Key, key.Shift);
      // Pads short key names to 8 characters; taking the larger size keeps resize from cutting a
      // longer one.
      keyName.resize(std::max<std::size_t>(keyName.size(), 8), ' ');
      text += "  " + keyName + " " + key.Text + "\n";
    }
  }
  text += "\n";
  text += kOptions;
  if (!Program.Options.empty()) {
    text += "\nOptions of " + name + ":\n";
    for (const TProgramOption& option : Program.Options) text += OptionHelp(option);
  }
  text += kEnvironment;
  return text;
}

// Two lines, the program's and the framework's. A program without a version gets its name alone,
// with no trailing space.
std::string ViewerVersion(const TViewerProgram& Program) {
  const std::string version = Program.Version.empty() ? "" : " " + Program.Version;
  return Program.Name + version + "\nOstrel " + OstrelFrameworkVersion() + "\n";
}

// Goes through four stages: the program's declarations, --help and --version, the words one by
// one, and last the rules between options, which must wait because options may come in any order.
// The first problem found ends the parse. A program's Take is called as its option is read, so it
// may have run before a later word is refused; it should not count on the viewer starting.
TOptionsResult ParseViewerOptions(int Argc, const char* const Argv[], const TViewerProgram& Program) {
  TOptionsResult result;
  result.Run = true;
  // A program's own option that every viewer has, or that is no option's
  // name, is the program's fault, not its user's.
  for (std::size_t i = 0; i < Program.Options.size(); ++i) {
    const std::string& name = Program.Options[i].Name;
    const bool framework = name == "--help" || name == "--version" || FrameworkOption(name);
    // Compares with the earlier entries only, so an option does not match itself and the second of
    // two equal names is the one reported.
    const bool twice = std::any_of(Program.Options.begin(), Program.Options.begin() + static_cast<std::ptrdiff_t>(i),
                                   [&](const TProgramOption& option) { return option.Name == name; });
    // A bare "--" is the separator before arguments, and a name containing an equals sign could
    // never be matched, since words are cut at the first one. Neither may be declared as an
    // option.
    if (framework || twice || name.size() < 3 || name.rfind("--", 0) != 0 || name.find('=') != std::string::npos) {
      TOptionsResult fault;
      fault.ExitStatus = 1;
      fault.Error = Program.Name + ": the program declares the option '" + name + "'" +
                    (framework ? ", which every viewer has\n"
                     : twice   ? " twice\n"
                               : ", which is no --name\n");
      return fault;
    }
  }
  const std::string first = Argc > 1 ? Argv[1] : "";
  const bool help = first == "--help";
  const bool version = first == "--version";
  if (Argc == 2 && help) return Answered(ViewerUsage(Program));
  if (Argc == 2 && version) return Answered(ViewerVersion(Program));
  // Argc is at least 3 here, because an Argc of 2 was answered above, so Argv[2] exists; it is the
  // word named as unrecognised.
  if (help || version) return Refused(Program, Unrecognised(Argv[2]));
  TViewerOptions& options = result.Options;
  // When the program declares no arguments, loose words and "--" itself fall through to the option
  // lookup and are refused as unrecognised.
  const bool takesArguments = !Program.Arguments.empty();
  bool onlyArguments = false;  // after "--"
  for (int i = 1; i < Argc; ++i) {
    const std::string word = Argv[i];
    if (!onlyArguments && word == "--" && takesArguments) {
      onlyArguments = true;
      continue;
    }
    // After "--" every word is an argument, dashes or not. Before it, an empty word is kept out,
    // so it ends up refused as unrecognised instead of being taken as a nameless argument.
    if (onlyArguments || (takesArguments && !word.empty() && !OptionLike(word))) {
      options.Arguments.push_back(word);
      continue;
    }
    // --name VALUE or --name=VALUE.
    const std::size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
    // Without an equals sign substr gets npos and keeps the whole word. Only the first one cuts:
    // "--view=ostrel-view/1 r=10" gives the name --view and leaves the r=10 of the value intact.
    const std::string name = word.substr(0, equals);
    // "--name=" attaches an empty value, which differs from none: it does not make the parser take
    // the next word.
    const std::optional<std::string> attached =
        equals == std::string::npos ? std::nullopt : std::optional<std::string>(word.substr(equals + 1));
    const auto own = std::find_if(Program.Options.begin(), Program.Options.end(),
                                  [&](const TProgramOption& option) { return option.Name == name; });
    const bool known = FrameworkOption(name);
    if (!known && own == Program.Options.end()) return Refused(Program, Unrecognised(word));
    // The framework's only option without a value, so it is dealt with before the code below looks
    // for one.
    if (name == "--loop") {
      if (attached) return Refused(Program, name + Lang(" nie przyjmuje wartości", " takes no value"));
      if (options.Loop) return Refused(Program, GivenTwice(name));
      options.Loop = true;
      continue;
    }
    if (own != Program.Options.end() && own->ValueName.empty()) {
      if (attached) return Refused(Program, name + Lang(" nie przyjmuje wartości", " takes no value"));
      if (options.Own.contains(name)) return Refused(Program, GivenTwice(name));
      options.Own[name] = "";
      if (own->Take) own->Take("");
      continue;
    }
    if (!attached && i + 1 >= Argc) return Refused(Program, NeedsValue(name));
    // The next word is the value even when it starts with a dash, as "--spin -3,2" needs. Moving i
    // on keeps the loop from reading that word again as an option.
    const std::string value = attached ? *attached : Argv[++i];
    // A whole number from 1 to High, given once, into Slot; or the refusal.
    const auto whole = [&](std::optional<int>& slot, int high) -> std::optional<TOptionsResult> {
      // Tested before the value, so a repeated option is reported as given twice even if its
      // second value is bad too.
      if (slot) return Refused(Program, GivenTwice(name));
      int number = 0;
      if (!ParseInt(value, 1, high, number))
        return Refused(Program,
                       Bad(name, value) + Lang("oczekiwano liczby od 1 do ", "expected 1 to ") + std::to_string(high));
      slot = number;
      return std::nullopt;
    };
    // The order is repeat, Check, store, Take, so Take is called only with a value that passed. A
    // program's option cannot hide one of the framework's here, because equal names were refused
    // at the start.
    if (own != Program.Options.end()) {
      if (options.Own.contains(name)) return Refused(Program, GivenTwice(name));
      std::string reason;
      if (own->Check && !own->Check(value, reason)) return Refused(Program, Bad(name, value) + reason);
      options.Own[name] = value;
      if (own->Take) own->Take(value);
    } else if (name == "--view") {
      if (options.View) return Refused(Program, GivenTwice(name));
      TOstrelView view;
      std::string reason;
      if (!ParseView(value, view, reason)) return Refused(Program, Bad(name, value) + reason);
      options.View = view;
      // A text keeps the viewer's own for the fields it leaves out; a
      // snapshot's view is the picture it shows, every field as stored.
      if (value.rfind("ostrel-view/", 0) == 0) {
        // Keeping is the opposite of given: a text with px=2 as its only optional field clears
        // ViewKeepsPivotX and sets the other three. The viewer's own values are filled in later,
        // by ApplyViewerOptions, as there is no viewer at hand during the parse.
        const TGivenViewFields given = GivenViewFields(value);
        options.ViewKeepsPivotX = !given.PivotX;
        options.ViewKeepsPivotY = !given.PivotY;
        options.ViewKeepsPivotZ = !given.PivotZ;
        options.ViewKeepsFieldOfView = !given.FieldOfView;
      }
    } else if (name == "--snapshot") {
      if (options.Snapshot) return Refused(Program, GivenTwice(name));
      if (value.empty()) return Refused(Program, name + Lang(" wymaga nazwy pliku", " needs a file name"));
      options.Snapshot = value;
    } else if (name == "--supersample") {
      if (auto refused = whole(options.Supersample, kMaxSupersample)) return *refused;
    } else if (name == "--record") {
      if (options.Record) return Refused(Program, GivenTwice(name));
      if (value.empty())
        return Refused(Program, name + Lang(" wymaga folderu albo filmu", " needs a folder or a film"));
      // The target is examined while parsing, so an unusable one is refused before any frame is
      // drawn. The check creates nothing.
      if (const std::string reason = RecordingFolderError(value); !reason.empty())
        return Refused(Program, Bad(name, value) + reason);
      options.Record = value;
    } else if (name == "--frames") {
      if (auto refused = whole(options.Frames, kMostFrames)) return *refused;
    } else if (name == "--spin") {
      if (options.Spin) return Refused(Program, GivenTwice(name));
      std::pair<float, float> spin;
      if (!ParseSpin(value, spin))
        return Refused(Program,
                       Bad(name, value) + Lang("oczekiwano SPEEDPHI,SPEEDTHETA", "expected SPEEDPHI,SPEEDTHETA"));
      options.Spin = spin;
    } else if (name == "--turntable") {
      if (auto refused = whole(options.Turntable, kMostFrames)) return *refused;
    } else if (name == "--fps") {
      if (auto refused = whole(options.FramesPerSecond, kMostFramesPerSecond)) return *refused;
    } else if (name == "--path") {
      if (options.Path) return Refused(Program, GivenTwice(name));
      TCameraPath path;
      std::string reason;
      // The path is read whole now, so a bad file ends like any other bad value and
      // ApplyViewerOptions works from memory.
      if (!ReadCameraPathFile(value, path, reason)) return Refused(Program, Bad(name, value) + reason);
      options.Path = path;
    } else if (name == "--damping") {
      if (options.Damping) return Refused(Program, GivenTwice(name));
      float damping = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), damping);
      // A NaN is not less than 0, so without isfinite it would pass as a damping.
      if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(damping) || damping < 0)
        return Refused(Program, Bad(name, value) + Lang("oczekiwano liczby od 0", "expected a number from 0"));
      options.Damping = damping;
    } else {
      // Only --size gets here: the name is known by now, and each other name in kFrameworkOptions
      // has been handled above.
      if (options.Size) return Refused(Program, GivenTwice(name));
      TClientSize size;
      if (!ParseSize(value, size))
        return Refused(Program, Bad(name, value) +
                                    Lang("oczekiwano WxH, każda liczba od 1 do ", "expected WxH, each from 1 to ") +
                                    std::to_string(kLargestClientSide));
      options.Size = size;
    }
  }
  // From here on the options are compared with each other. Only the first broken rule is reported,
  // so their order decides which message a user sees.
  if (options.Record && options.Snapshot)
    return Refused(Program,
                   Lang("--record i --snapshot nie mogą iść razem", "--record and --snapshot cannot go together"));
  if (options.Turntable && options.Frames)
    return Refused(Program,
                   Lang("--turntable i --frames nie mogą iść razem", "--turntable and --frames cannot go together"));
  if (options.Turntable && (options.Spin || options.Path))
    return Refused(Program,
                   options.Spin
                       ? Lang("--turntable i --spin nie mogą iść razem", "--turntable and --spin cannot go together")
                       : Lang("--turntable i --path nie mogą iść razem", "--turntable and --path cannot go together"));
  if (options.Path && (options.Spin || options.Snapshot))
    return Refused(Program,
                   options.Spin
                       ? Lang("--path i --spin nie mogą iść razem", "--path and --spin cannot go together")
                       : Lang("--path i --snapshot nie mogą iść razem", "--path and --snapshot cannot go together"));
  if (options.Turntable && !options.Record)
    return Refused(Program, Lang("--turntable wymaga --record", "--turntable needs --record"));
  // Both sides must agree: --record needs a number of frames, and --frames needs a recording. A
  // lone --turntable was refused just above, so the second message can speak of --frames alone.
  if (options.Record.has_value() != (options.Frames.has_value() || options.Turntable.has_value()))
    return Refused(Program, options.Record ? Lang("--record wymaga --frames albo --turntable",
                                                  "--record needs --frames or --turntable")
                                           : Lang("--frames wymaga --record", "--frames needs --record"));
  if (options.Loop && !options.Path) return Refused(Program, Lang("--loop wymaga --path", "--loop needs --path"));
  if (options.FramesPerSecond && !options.Record)
    return Refused(Program, Lang("--fps wymaga --record", "--fps needs --record"));
  if (options.Supersample && !options.Record && !options.Snapshot)
    return Refused(Program,
                   Lang("--supersample wymaga --snapshot albo --record", "--supersample needs --snapshot or --record"));
  if (takesArguments) {
    const TArgumentCount count = CountArguments(Program.Arguments);
    const std::size_t given = options.Arguments.size();
    // Arguments fill the words in order: with the usage "IN OUT" and one argument, given is 1 and
    // Words[1], OUT, is named as missing.
    if (given < count.Least)
      return Refused(Program,
                     Lang("brak argumentu ", "missing ") + count.Words[std::min(given, count.Words.size() - 1)]);
    // Most is also the index of the first argument too many: "IN [OUT]" with three arguments
    // quotes Arguments[2].
    if (!count.Unbounded && given > count.Most)
      return Refused(Program, Lang("nadmiarowy argument ", "unexpected argument ") + Q(options.Arguments[count.Most]));
  }
  return result;
}

void PrepareViewerOptions(const TViewerOptions& Options) {
  if (Options.Record) UseSteppedClock();
}

// Nothing without --size, which leaves the choice to the caller. Only the window shrinks for a
// large picture; ApplyViewerOptions passes the full size on to the picture. With --snapshot,
// 5000x3000 gives a 1024x1024 window and 4096x4096 is kept; without a picture every size is
// returned as asked.
std::optional<TClientSize> ViewerWindowSize(const TViewerOptions& Options) {
  if (!Options.Size) return std::nullopt;
  const TClientSize size = *Options.Size;
  const bool picture = Options.Snapshot || Options.Record;
  if (!picture || (size.Width <= kLargestPictureWindowSide && size.Height <= kLargestPictureWindowSide)) return size;
  return TClientSize{std::min(size.Width, kTilingWindowSide), std::min(size.Height, kTilingWindowSide)};
}

// Prints and returns the status but does not end the process; that is left to the caller.
int ExitWithOptions(const TOptionsResult& Result) {
  std::fputs(Result.Output.c_str(), stdout);
  std::fputs(Result.Error.c_str(), stderr);
  std::fflush(stdout);
  return Result.ExitStatus;
}

// Returns nothing when the viewer should go on to its normal run, 0 when the picture or recording
// was written and 1 when that failed. The view is set first, because a recording below starts from
// whatever view the viewer has by then.
std::optional<int> ApplyViewerOptions(TOstrel& Viewer, const TViewerOptions& Options, const TViewerProgram& Program) {
  if (Options.View) {
    // The pivot and angle the text left out are the viewer's.
    TOstrelView view = *Options.View;
    // Copied before the viewer's view is changed below, so the fields left out get the values the
    // viewer had set up itself.
    const TOstrelView own = Viewer.View();
    if (Options.ViewKeepsPivotX) view.PivotX = own.PivotX;
    if (Options.ViewKeepsPivotY) view.PivotY = own.PivotY;
    if (Options.ViewKeepsPivotZ) view.PivotZ = own.PivotZ;
    if (Options.ViewKeepsFieldOfView) view.FieldOfView = own.FieldOfView;
    // Stops the start-up spin; Home comes back here.
    Viewer.SetStartView(view);
    Viewer.ApplyView(view);
  }
  // A recording is a turntable: the spin keeps its speed unless asked.
  if (Options.Damping)
    Viewer.SetSwobodneObrotyWygaszanie(*Options.Damping);
  else if (Options.Record)
    Viewer.SetSwobodneObrotyWygaszanie(0);
  // Started after the view is set, since setting it stops the start-up spin and could stop this
  // one as well.
  if (Options.Spin) Viewer.StartFreeRotation(Options.Spin->first, Options.Spin->second, -1);
  // Only a normal run lets the viewer play the path. A recording gets its views by frame number
  // further down, and the parser refuses --path with --snapshot.
  if (Options.Path && !Options.Record) {
    Viewer.SetCameraPath(*Options.Path);
    Viewer.PlayCameraPath(Options.Loop);
  }
  if (!Options.Snapshot && !Options.Record) return std::nullopt;
  TOptionPicture picture;
  if (Options.Size) {
    picture.Width = Options.Size->Width;
    picture.Height = Options.Size->Height;
  }
  picture.Supersample = Options.Supersample.value_or(1);
  picture.Program = Program.Name;
  std::string reason;
  // The parser lets --snapshot and --record not go together, and this block returns either way, so
  // Record is set in all that follows.
  if (Options.Snapshot) {
    if (WriteSnapshotOption(Viewer, *Options.Snapshot, picture, reason)) return 0;
    std::fprintf(stderr, "%s: %s: %s\n", Program.Name.c_str(), Options.Snapshot->c_str(), reason.c_str());
    return 1;
  }
  TOptionRecording recording;
  recording.Folder = *Options.Record;
  // The parser made sure that --frames or --turntable was given, so the 1 stands only until the
  // turntable puts its own number in.
  recording.Frames = Options.Frames.value_or(1);
  recording.FramesPerSecond = Options.FramesPerSecond.value_or(kRecordingFramesPerSecond);
  // A turntable: frame k turned (k - 1) / N of a whole turn on from the
  // start view, so that frame N + 1 would be frame 1 again.
  const TOstrelView start = Viewer.View();
  if (Options.Turntable) {
    const int turns = *Options.Turntable;
    recording.Frames = turns;
    recording.Views = [start, turns](int frame) {
      TOstrelView view = start;
      // Four frames from Phi 10 get 10, 100, 190 and 280; a fifth would be 370, the start again.
      // The 360.0 keeps the division in double, so that no fraction of a degree is lost to integer
      // division.
      view.Phi = static_cast<float>(start.Phi + 360.0 * (frame - 1) / turns);
      return view;
    };
  }
  // A path: its first view frame 1, its last frame N (a loop's first again
  // frame N + 1), at one speed between.
  if (Options.Path) {
    // std::function needs something it can copy. The shared pointer lets all copies use one curve
    // and keeps it alive after this block has ended.
    auto curve = std::make_shared<TCameraPathCurve>(*Options.Path, Options.Loop);
    // For 5 frames without --loop steps is 4, and the curve is asked for 0, 0.25, 0.5, 0.75 and 1.
    // With --loop it is 5 and the last frame gets 0.8, because 1 would repeat the first view.
    const int steps = Options.Loop ? recording.Frames : recording.Frames - 1;
    recording.Views = [curve, steps](int frame) {
      // A single frame without --loop makes steps 0; the test avoids dividing by it and gives the
      // path's first view.
      return curve->At(steps > 0 ? static_cast<double>(frame - 1) / steps : 0.0);
    };
  }
  const bool written = WriteRecordOption(Viewer, recording, picture, reason);
  if (written) return 0;
  const std::string& target = Options.Snapshot ? *Options.Snapshot : *Options.Record;
  std::fprintf(stderr, "%s: %s: %s\n", Program.Name.c_str(), target.c_str(), reason.c_str());
  return 1;
}
