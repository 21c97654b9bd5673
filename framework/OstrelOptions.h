/// \file
/// The command line every viewer program takes, read in one place: the
/// demo's entry and RunViewer (OstrelRun.h) both use ParseViewerOptions,
/// and ApplyViewerOptions does what the options ask of the viewer once it
/// exists.
///
/// \code{.unparsed}
///   NAME [--help | --version]
///   NAME [--view TEXT|FILE.png] [--size WxH] [--snapshot FILE.png]
/// \endcode
///
/// --help and --version are answered only alone; every other option takes
/// one value and may be given once. A refused command line exits 2, with
/// the reason and the usage on standard error, before any display is opened
/// and without writing any file.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "Ostrel.h"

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
  /// Application->AppId for the program (its desktop id); empty keeps the
  /// platform's default, the program's file name.
  std::string AppId;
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
};

/// What reading a command line came to.
struct TOptionsResult {
  /// True: run the program with Options. False: exit with ExitStatus, after
  /// writing Output to standard output and Error to standard error.
  bool Run = false;
  int ExitStatus = 0;      ///< 0 after --help or --version, 2 for a refused command line
  std::string Output;      ///< the help or the version, when asked for
  std::string Error;       ///< the reason a command line was refused, and the usage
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

/// The usage --help prints: the program's name, the options, the mouse and
/// the framework's keys, the program's own keys and the environment read.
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

/// Does what the options ask of a viewer that has been created (--size is
/// for its creation): --view makes the view its start view and shows it,
/// which stops a start-up spin; --snapshot writes its first frame and says
/// the program is done, printing why on standard error when it fails.
/// \param Viewer the program's viewer
/// \param Options the options read
/// \param Program the program, whose name starts a failure's message
/// \return empty to go on into the message loop; else the exit status (0
///         when the snapshot was written, 1 when it failed)
std::optional<int> ApplyViewerOptions(TOstrel& Viewer, const TViewerOptions& Options, const TViewerProgram& Program);
