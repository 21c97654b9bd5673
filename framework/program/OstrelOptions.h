/// \file
/// The command line every viewer program takes, read in one place: the
/// demo's entry and RunViewer (OstrelRun.h) both use ParseViewerOptions,
/// and ApplyViewerOptions does what the options ask of the viewer once it
/// exists.
///
/// \code{.unparsed}
///   NAME [--help | --version]
///   NAME [--view TEXT|FILE.png] [--size WxH] [--spin SPEEDPHI,SPEEDTHETA] [--damping D]
///        [--path FILE [--loop]] [--snapshot FILE.png |
///        --record DIR|FILM --frames N | --record DIR|FILM --turntable N]
///        [--supersample K] [--fps F] [the program's own options] [its arguments]
/// \endcode
///
/// --help and --version are answered only alone; --loop is a switch; every
/// other option takes one value (after a blank or an equals sign: --size 640x480 or
/// --size=640x480) and may be given once. A program's own options
/// (TViewerProgram::Options) are read the same way; its arguments
/// (TViewerProgram::Arguments) are the words that are not options, and
/// every word after "--". Anything else is refused: the command line exits
/// 2, with one line of reason and one that points at --help on standard
/// error, before any display is opened and without writing any file.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Ostrel.h"
#include "OstrelCameraPath.h"

/// What a key of a viewer does, as DescribeKey registers it for the key
/// help and --help lists it.
struct TKeyDescription {
  WORD Key = 0;       ///< the virtual-key code ('A', VK_OEM_PLUS, VK_F2, ...)
  TShiftState Shift;  ///< the modifiers it is pressed with
  std::string Text;   ///< what it does (UTF-8, in the program's language)
};

/// An option of a program's own, as its program declares it
/// (TViewerProgram::Options, a viewer's ProgramOptions()): what --help
/// lists and what ParseViewerOptions reads into TViewerOptions::Own. Made
/// with Switch, Text, Integer or Number, which check the value's type.
struct TProgramOption {
  std::string Name;       ///< the option as it is typed: "--atoms" (two dashes, then a name)
  std::string ValueName;  ///< what --help calls its value ("N"); empty for a switch, which takes none
  std::string Help;       ///< what it does, for --help (lines may be broken with '\n')
  /// Checks a value when given (switches have none): false refuses the
  /// command line, with Reason saying why. Empty takes any value.
  std::function<bool(const std::string& Value, std::string& Reason)> Check;
  /// Called with each value taken ("" for a switch), after Check: for a
  /// program that keeps its settings in variables of its own. Optional.
  std::function<void(const std::string& Value)> Take;

  /// A switch: on when given (TViewerOptions::Has).
  /// \param Name "--name"
  /// \param Help what it does
  /// \return the option
  static TProgramOption Switch(std::string Name, std::string Help);
  /// An option with any text for a value (TViewerOptions::Text).
  /// \param Name "--name"
  /// \param ValueName its value's name in --help
  /// \param Help what it does
  /// \return the option
  static TProgramOption Text(std::string Name, std::string ValueName, std::string Help);
  /// An option with a whole number from Low to High (TViewerOptions::Integer).
  /// \param Name "--name"
  /// \param ValueName its value's name in --help
  /// \param Help what it does
  /// \param Low the least value taken
  /// \param High the greatest value taken
  /// \return the option
  static TProgramOption Integer(std::string Name, std::string ValueName, std::string Help, long long Low,
                                long long High);
  /// An option with a finite number from Low to High (TViewerOptions::Number).
  /// \param Name "--name"
  /// \param ValueName its value's name in --help
  /// \param Help what it does
  /// \param Low the least value taken
  /// \param High the greatest value taken
  /// \return the option
  static TProgramOption Number(std::string Name, std::string ValueName, std::string Help, double Low, double High);
};

/// Registers each of Keys with the viewer's DescribeKey: one table for the
/// key help and for --help (TViewerProgram::DescribedKeys).
/// \param Viewer the viewer, in its Create
/// \param Keys the keys and what they do
void DescribeKeys(TOstrel& Viewer, const std::vector<TKeyDescription>& Keys);

/// What a viewer program says of itself, for --help and --version.
struct TViewerProgram {
  /// A program with no name yet.
  TViewerProgram() = default;
  /// A program with its name and version; the rest empty.
  /// \param AName the program's name
  /// \param AVersion its version
  TViewerProgram(std::string AName, std::string AVersion) : Name(std::move(AName)), Version(std::move(AVersion)) {}

  std::string Name;     ///< the program's name, as the usage and the messages start with it
  std::string Version;  ///< the program's version; --version prints it after the name
  /// What the program shows, in a line or two (ending in a line break), for
  /// --help; empty for none.
  std::string Summary;
  /// The program's own keys for --help, after the framework's (lines ending
  /// in a line break, continuation lines indented by two blanks); empty for
  /// none.
  std::string Keys;
  /// The keys the viewer describes for the key help (DescribeKeys), which
  /// --help lists after Keys, as the key help names them.
  std::vector<TKeyDescription> DescribedKeys;
  /// Application->AppId for the program (its desktop id); empty keeps the
  /// platform's default, the program's file name.
  std::string AppId;
  /// The arguments the program takes, as its usage shows them
  /// ("[FILE.xyz]"): a word in brackets may be left out, one with "..."
  /// may be given more than once; empty for none (any argument that is not
  /// an option is then refused).
  std::string Arguments;
  /// The program's own options, for --help and ParseViewerOptions.
  std::vector<TProgramOption> Options;
  /// The language of the framework's texts for the program: "pl", "en" or
  /// empty (the one SetOstrelLanguage set, Polish unless changed).
  /// RunViewerProgram sets it before it reads the command line.
  std::string Language;
};

/// A client area's size in pixels.
struct TClientSize {
  int Width = 0;   ///< columns
  int Height = 0;  ///< rows
  /// Whether two sizes are the same.
  /// \return true when both sides are equal
  bool operator==(const TClientSize&) const = default;
};

/// What a command line asks of a viewer; an option not given is empty.
struct TViewerOptions {
  std::optional<TOstrelView> View;      ///< --view: the start view, read from its text or a snapshot
  std::optional<TClientSize> Size;      ///< --size: the client area's size
  std::optional<std::string> Snapshot;  ///< --snapshot: the file the first frame is written to
  /// --supersample: pictures of --snapshot and --record drawn that many
  /// times larger each way and averaged, 1 to 4
  std::optional<int> Supersample;
  std::optional<std::string> Record;  ///< --record: the folder the frames of the spin go to
  std::optional<int> Frames;          ///< --frames: how many frames --record writes
  /// --spin: the free rotation's speeds (Phi, Theta) set after the view
  std::optional<std::pair<float, float>> Spin;
  /// --damping: the spin's damping (as SetSwobodneObrotyWygaszanie takes
  /// it); --record without it spins undamped, at a constant speed.
  std::optional<float> Damping;
  /// --turntable: --record writes this many frames of one whole turn of phi
  /// about the pivot, from the start view; the frame after the last would
  /// be the first.
  std::optional<int> Turntable;
  /// --path: the camera path read from the file; played from the start, or
  /// with --record its --frames frames span it at one speed.
  std::optional<TCameraPath> Path;
  /// --loop: --path goes on from its last view back to its first.
  bool Loop = false;
  /// --fps: a film's frames a second, and with --spin the spin's time
  /// between frames; 100 when not given.
  std::optional<int> FramesPerSecond;
  /// The fields --view's text left out (px=, py=, pz=, fov=): the viewer's
  /// own pivot and field of view stay for them (ApplyViewerOptions).
  /// @{
  bool ViewKeepsPivotX = false, ViewKeepsPivotY = false, ViewKeepsPivotZ = false, ViewKeepsFieldOfView = false;
  /// @}
  /// The program's arguments (TViewerProgram::Arguments), in order.
  std::vector<std::string> Arguments;
  /// The program's own options given (TViewerProgram::Options): each
  /// one's name and its value ("" for a switch).
  std::map<std::string, std::string> Own;

  /// Whether an option of the program's own was given.
  /// \param Name "--name"
  /// \return true when given
  bool Has(std::string_view Name) const;
  /// The value of a program's own option.
  /// \param Name "--name"
  /// \return the value; empty when not given
  std::optional<std::string> Text(std::string_view Name) const;
  /// The value of a program's own TProgramOption::Integer option.
  /// \param Name "--name"
  /// \return the number; empty when not given (or not a number)
  std::optional<long long> Integer(std::string_view Name) const;
  /// The value of a program's own TProgramOption::Number option.
  /// \param Name "--name"
  /// \return the number; empty when not given (or not a number)
  std::optional<double> Number(std::string_view Name) const;
};

/// What reading a command line came to.
struct TOptionsResult {
  /// True: run the program with Options. False: exit with ExitStatus, after
  /// writing Output to standard output and Error to standard error.
  bool Run = false;
  /// 0 after --help or --version, 2 for a refused command line, 1 when the
  /// program's own options are declared wrong (a name every viewer has, one
  /// given twice, one not of the form --name)
  int ExitStatus = 0;
  std::string Output;  ///< the help or the version, when asked for
  /// the reason a command line was refused and the line that points at
  /// --help, in the program's language
  std::string Error;
  TViewerOptions Options;  ///< the options read, when Run
};

/// The largest side --size takes, in pixels.
inline constexpr int kLargestClientSide = 16384;

/// Reads a program's command line. Opens nothing and writes nothing: the
/// caller prints the texts (RunViewer and the demo do) and exits or runs.
/// \param Argc the number of arguments, the program's name included
/// \param Argv the arguments; Argv[0] is the program's path and is not read
/// \param Program the program's name and version, and its help's texts
/// \return Run with the options, or the status and the texts to exit with
TOptionsResult ParseViewerOptions(int Argc, const char* const Argv[], const TViewerProgram& Program);

/// Prints what ParseViewerOptions gave when the program is not to run:
/// Output to standard output, Error to standard error.
/// \param Result a result that is not Run
/// \return Result.ExitStatus, the program's exit status
int ExitWithOptions(const TOptionsResult& Result);

/// The usage --help prints: the program's name, its arguments, the
/// options, the mouse and the framework's keys, the program's own keys
/// (Keys, then DescribedKeys), the framework's options, the program's own
/// options and the environment read.
/// \param Program the program
/// \return the text, ending in a line break
std::string ViewerUsage(const TViewerProgram& Program);

/// What --version prints: "NAME VERSION" (or "NAME" without a version) on the
/// first line and the
/// framework's "Ostrel VERSION" on the second.
/// \param Program the program
/// \return the text, ending in a line break
std::string ViewerVersion(const TViewerProgram& Program);

/// The framework's version, as the project states it ("1.1.0").
/// \return the version
const char* OstrelFrameworkVersion();

/// What the options ask before any viewer exists: --record puts the timers
/// on a stepped clock (UseSteppedClock), so that every tick of the
/// recording counts from the same moment. A program that makes its forms
/// itself calls it after Application->Initialize and before them.
/// \param Options the options read
void PrepareViewerOptions(const TViewerOptions& Options);

/// The client size the main viewer is made at: --size's, but for a
/// --snapshot or --record larger than a screen (a side beyond 4096), which
/// are drawn in tiles from a window of at most 1024 a side.
/// \param Options the options read
/// \return the size; empty without --size
std::optional<TClientSize> ViewerWindowSize(const TViewerOptions& Options);

/// Does what the options ask of a viewer that has been created (--size is
/// for its creation): --view makes the view its start view and shows it,
/// which stops a start-up spin (the pivot and field of view its text left
/// out are the viewer's own); --spin then starts the free rotation at its
/// speeds; --snapshot writes its first frame (at --size, --supersample) and
/// says the program is done; --record writes its frames and says the
/// program is done; either prints why on standard error when it fails, and
/// one updating line of progress while standard error is a terminal.
/// \param Viewer the program's viewer
/// \param Options the options read
/// \param Program the program, whose name starts a failure's message
/// \return empty to go on into the message loop; else the exit status (0
///         when the snapshot or the recording was written, 1 when it failed)
std::optional<int> ApplyViewerOptions(TOstrel& Viewer, const TViewerOptions& Options, const TViewerProgram& Program);
