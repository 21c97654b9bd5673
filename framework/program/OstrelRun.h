/// \file
/// A viewer program's whole entry in one call:
/// \code
///   class TMyViewer : public TOstrel {
///    public:
///     static constexpr const char* ProgramName = "my-viewer";
///     static constexpr const char* ProgramVersion = "1.0";
///     static constexpr const char* ProgramLanguage = "en";       // optional
///     static constexpr const char* ProgramArguments = "[FILE]";  // optional
///     static std::vector<TProgramOption> ProgramOptions() {       // optional
///       return {TProgramOption::Switch("--labels", "name each atom")};
///     }
///     TMyViewer(TComponent* Owner, const TViewerOptions& Options) : TOstrel(Owner) {
///       // Options.Arguments, Options.Has("--labels") ...
///     }
///     void DrawScene() override { ... }
///   };
///   int main(int argc, char* argv[]) { return RunViewer<TMyViewer>(argc, argv); }
/// \endcode
/// The program takes the options of OstrelOptions.h (--view, --size,
/// --snapshot, --supersample, --record, --frames, --spin, --damping,
/// --turntable, --path, --loop, --fps, --help, --version), its own options and arguments when it states them, refuses
/// anything else, and exits with 0 when it ends normally,
/// 1 when it fails (no display or no OpenGL, with the reason on standard
/// error; an exception, shown in a message box; a snapshot that could not
/// be written) and 2 for a refused command line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Forms.h"
#include "Ostrel.h"
#include "OstrelOptions.h"

/// Runs a viewer program: sets the framework's language (when Program gives
/// one: SetOstrelLanguage), reads the command line (ParseViewerOptions) and,
/// unless it is answered or refused there, names the program in the about
/// box (F1: its name and version above the framework's), sets
/// Application->AppId (when
/// Program gives one), initialises the application, prepares what the
/// options need before any form (PrepareViewerOptions), makes the viewers
/// with MakeViewers, applies the options to the one it returns
/// (ApplyViewerOptions) and runs the message loop. An exception that
/// escapes is shown as the demo's entry shows it: an Exception in the
/// application's exception display, EPlatformUnavailable on standard error
/// after the program's name, any other standard exception with its what()
/// and anything else as "Nieznany błąd" in the display. Application->Finalize
/// ends the platform on every way out once it has been initialised.
/// \param Argc the number of arguments, the program's name included
/// \param Argv the arguments
/// \param Program the program's name, version and help texts
/// \param MakeViewers makes the program's forms (with
///        Application->CreateForm; the first is the main form), the main
///        one at the size the options ask (TViewerAtSize), and returns
///        the viewer the options are for
/// \return the exit status: 0, 1 for a failure, 2 for a refused command line
int RunViewerProgram(int Argc, const char* const Argv[], const TViewerProgram& Program,
                     const std::function<TOstrel&(const TViewerOptions& Options)>& MakeViewers);

namespace ostrel_run_detail {
// A viewer class made concrete with its own constructors, to ask which it
// has: the class itself stays abstract until NewForm builds it.
template <class TViewer>
class TConstructorProbe : public TViewer {
 public:
  using TViewer::TViewer;

 private:
  void MadeByNewFormOrCreateForm() override {}
};
}  // namespace ostrel_run_detail

/// Whether a viewer class is constructed with the options read:
/// TViewer(TComponent* Owner, const TViewerOptions& Options).
template <class TViewer>
inline constexpr bool kViewerTakesOptions =
    std::is_constructible_v<ostrel_run_detail::TConstructorProbe<TViewer>, TComponent*, const TViewerOptions&>;

/// The viewer class TViewer made at the client size --size asks for: its
/// size is set before its window exists, so the first frame has it. Made
/// with Application->CreateForm(Reference, Options); RunViewer makes its
/// viewer so, and a program that makes its forms itself (RunViewerProgram)
/// makes its main one so.
/// \tparam TViewer a viewer class with the constructor TViewer(TComponent*
///         Owner, const TViewerOptions& Options) (which is given the options
///         read: the program's arguments and own options) or else
///         TViewer(TComponent* Owner)
template <class TViewer>
class TViewerAtSize : public TViewer {
 public:
  /// Constructs the viewer with the options and, when Options.Size is
  /// given, sets its client size (ViewerWindowSize).
  /// \param Owner the owner that destroys it
  /// \param Options the options read
  TViewerAtSize(TComponent* Owner, const TViewerOptions& Options) requires kViewerTakesOptions<TViewer>
      : TViewer(Owner, Options) {
    Resize(Options);
  }
  /// Constructs the viewer and, when Options.Size is given, sets its
  /// client size (ViewerWindowSize).
  /// \param Owner the owner that destroys it
  /// \param Options the options read
  TViewerAtSize(TComponent* Owner, const TViewerOptions& Options) requires(!kViewerTakesOptions<TViewer>)
      : TViewer(Owner) {
    Resize(Options);
  }

 private:
  void Resize(const TViewerOptions& Options) {
    if (const std::optional<TClientSize> size = ViewerWindowSize(Options))
      this->SetClientSize(size->Width, size->Height);
  }
};

namespace ostrel_run_detail {
// The file name of a program's path.
std::string ProgramFileName(const char* Path);
}  // namespace ostrel_run_detail

/// The program a viewer class states: its static members ProgramName,
/// ProgramVersion, ProgramSummary, ProgramKeys, ProgramArguments and
/// ProgramLanguage ("pl" or "en", checked as it compiles) (each convertible
/// to std::string, each optional; see TViewerProgram), and the static
/// functions ProgramDescribedKeys() (the std::vector<TKeyDescription> of
/// its keys: --help lists them, and RunViewer describes them on the viewer
/// it makes, for the key help) and ProgramOptions() (the
/// std::vector<TProgramOption> of its own options), each optional. Without
/// ProgramName the name is the file name of the program's path.
/// \tparam TViewer the viewer class
/// \param Argv0 the program's path, argv[0]
/// \return the program
template <class TViewer>
TViewerProgram ViewerProgramOf(const char* Argv0) {
  TViewerProgram program;
  if constexpr (requires { std::string(TViewer::ProgramName); })
    program.Name = TViewer::ProgramName;
  else
    program.Name = ostrel_run_detail::ProgramFileName(Argv0);
  if constexpr (requires { std::string(TViewer::ProgramVersion); }) program.Version = TViewer::ProgramVersion;
  if constexpr (requires { std::string(TViewer::ProgramSummary); }) program.Summary = TViewer::ProgramSummary;
  if constexpr (requires { std::string(TViewer::ProgramKeys); }) program.Keys = TViewer::ProgramKeys;
  if constexpr (requires { std::vector<TKeyDescription>(TViewer::ProgramDescribedKeys()); })
    program.DescribedKeys = TViewer::ProgramDescribedKeys();
  if constexpr (requires { std::string(TViewer::ProgramArguments); }) program.Arguments = TViewer::ProgramArguments;
  if constexpr (requires { std::vector<TProgramOption>(TViewer::ProgramOptions()); })
    program.Options = TViewer::ProgramOptions();
  if constexpr (requires { std::string_view(TViewer::ProgramLanguage); }) {
    static_assert(
        std::string_view(TViewer::ProgramLanguage) == "pl" || std::string_view(TViewer::ProgramLanguage) == "en",
        "ProgramLanguage is \"pl\" or \"en\"");
    program.Language = TViewer::ProgramLanguage;
  }
  return program;
}

/// Runs a program whose main form is one TViewer, made with
/// Application->CreateForm from its constructor TViewer(TComponent*
/// Owner, const TViewerOptions& Options) where it has one, else
/// TViewer(TComponent* Owner), at the size of --size when given, with
/// Program.DescribedKeys described on it (DescribeKeys); see
/// RunViewerProgram.
/// \tparam TViewer the viewer class, derived from TOstrel
/// \param argc main's argc
/// \param argv main's argv
/// \param Program the program's name, version and help texts
/// \return the exit status, for main to return
template <class TViewer>
int RunViewer(int argc, char* argv[], const TViewerProgram& Program) {
  static_assert(std::is_base_of_v<TOstrel, TViewer>, "RunViewer runs viewers: classes derived from TOstrel");
  return RunViewerProgram(argc, argv, Program, [&Program](const TViewerOptions& Options) -> TOstrel& {
    TViewerAtSize<TViewer>* viewer = nullptr;
    Application->CreateForm(viewer, Options);
    // One table for --help and the key help.
    DescribeKeys(*viewer, Program.DescribedKeys);
    return *viewer;
  });
}

/// RunViewer with the program TViewer states (ViewerProgramOf).
/// \tparam TViewer the viewer class, derived from TOstrel
/// \param argc main's argc
/// \param argv main's argv
/// \return the exit status, for main to return
template <class TViewer>
int RunViewer(int argc, char* argv[]) {
  return RunViewer<TViewer>(argc, argv, ViewerProgramOf<TViewer>(argc > 0 ? argv[0] : nullptr));
}
