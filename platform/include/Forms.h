/// \file
/// Forms, the application object and the screen.
///
/// Construction of a form happens in two stages. The C++ constructors only set
/// fields. NewForm (and TApplication::CreateForm) then runs the virtual
/// creation chain Create(), in which each class calls its parent's step first,
/// as an inherited constructor would; virtual calls made from it reach the
/// most-derived form. TForm::Create applies the form resource (ReadState).
/// The window is created on the first call of Handle(); creating it sends
/// WM_SIZE with the initial client size through WndProc, as Win32 does.
///
/// A form exists only fully built: every form class stays abstract until
/// NewForm builds it, so `new TMyForm(...)` or a form on the stack does not
/// compile (the compiler names MadeByNewFormOrCreateForm as the reason). A
/// form class may not be final.
///
/// Forms, the application and the screen belong to the user-interface
/// thread: the one that called TApplication::Initialize.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes.h"
#include "SysUtils.h"
#include "WinApi.h"

class TTimer;

/// The designer's font stored with a form's resource (kept, not drawn).
struct TFontResource {
  std::string Name = "MS Sans Serif";  ///< the typeface
  int Height = -11;                    ///< negative: character height in pixels
  TColor Color = clWindowText;         ///< the text colour
  int Charset = 1;                     ///< character set; 1: the default one
};

/// What a form's resource stores: window placement (outer size), caption,
/// colour, key preview, the designer's font. The event bindings and published
/// property values stored with it are applied by the form's ReadState.
struct TFormResource {
  /// The defaults: 640 x 480 at the top left, no caption.
  TFormResource() = default;
  /// A placement and a caption, the rest at the defaults.
  /// \param ALeft the outer frame's left edge, in screen pixels
  /// \param ATop its top edge
  /// \param AWidth the client width in pixels until the frame is known
  /// \param AHeight the client height likewise
  /// \param ACaption the window's caption (UTF-8)
  TFormResource(int ALeft, int ATop, int AWidth, int AHeight, std::string ACaption)
      : Left(ALeft), Top(ATop), Width(AWidth), Height(AHeight), Caption(std::move(ACaption)) {}

  /// The outer frame's position on the screen, in pixels.
  /// @{
  int Left = 0;
  int Top = 0;
  /// @}
  /// The window's size in pixels (TForm::SetClientSize replaces it).
  /// @{
  int Width = 640;
  int Height = 480;
  /// @}
  std::string Caption;       ///< the window's caption (UTF-8)
  TColor Color = clBtnFace;  ///< the form's colour (TForm::Color)
  bool KeyPreview = false;   ///< TForm::KeyPreview as TForm::Create sets it
  TFontResource Font;        ///< the designer's font
  /// The designer's screen density and text height, kept as stored.
  /// @{
  int PixelsPerInch = 96;
  int TextHeight = 13;
  /// @}
};

/// A window of the application; see the file's description for how one is
/// built.
class TForm : public TComponent {
 public:
  /// Sets the fields only; NewForm or TApplication::CreateForm runs Create.
  /// \param AOwner the owner that destroys it, or null
  /// \param Resource the stored placement, caption and settings
  TForm(TComponent* AOwner, TFormResource Resource);
  /// Destroys the window, if there is one.
  ~TForm() override;

  /// The creation chain; see the file's description.
  virtual void Create();
  /// Called by NewForm once the whole creation chain has run: what a form
  /// records of its finished construction. An override calls its parent's
  /// first.
  virtual void AfterConstruction() {}

  /// The window, created on first use (sending WM_SIZE).
  /// \return the window's handle
  /// \throws EPlatformUnavailable when no window can be opened
  HWND Handle();
  /// Whether the window exists yet.
  /// \return true once Handle has created it
  bool HandleAllocated() const { return FHandle != nullptr; }

  /// The caption.
  /// \return the window's caption (UTF-8)
  const std::string& Caption() const { return FCaption; }
  /// Sets the caption, shown at once if the window exists.
  /// \param Value the caption (UTF-8)
  void SetCaption(const std::string& Value);

  /// The drawable area in pixels, as the last WM_SIZE reported it (before the
  /// window exists: the size it will be created at).
  /// \return the width in pixels
  int ClientWidth() const { return FClientWidth; }
  /// The drawable's height, as ClientWidth its width.
  /// \return the height in pixels
  int ClientHeight() const { return FClientHeight; }
  /// Sizes the client area to Width x Height pixels, the unit of ClientWidth
  /// (on a high-density display the window is sized in the window system's
  /// units so that its drawable has that many pixels). Before the window
  /// exists it is created at that size; afterwards it is resized and WM_SIZE
  /// follows from the loop. Either way the size replaces the resource's:
  /// the outer frame is then only placed at the resource's position.
  /// \param Width pixels; less than 1 counts as 1
  /// \param Height pixels; less than 1 counts as 1
  void SetClientSize(int Width, int Height);

  /// The resource.
  /// \return the resource the form was constructed with
  const TFormResource& Resource() const { return FResource; }
  /// The form's colour.
  /// \return the resource's Color
  TColor Color() const { return FResource.Color; }

  /// Whether OnKeyDown sees key-down messages; set from the resource by Create.
  bool KeyPreview = false;
  /// The key-down event, with key preview: see WndProc. The handler may
  /// replace or clear OnKeyDown while it runs.
  TKeyEvent OnKeyDown;

  /// Shows the window, placing its outer frame where the resource says once
  /// the window manager has reported the frame.
  void Show();

  /// Closes the form: the application's main form ends the application,
  /// any other form is hidden.
  void Close();

  /// Destroys the form once the message being handled is done: the way for
  /// a form's own handler (a key, a timer tick, its close) to destroy it.
  /// Outside a handler the next round of the message loop destroys it.
  void Release();

  /// Sends one message through WndProc at once.
  /// \param Msg the message number (WM_*)
  /// \param WParam its first parameter
  /// \param LParam its second parameter
  /// \return the message's Result
  LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);

  /// The window procedure. TForm's own handles what the platform's default
  /// procedure would: the client size of WM_SIZE, WM_CLOSE, and the key-down
  /// event (with key preview) for WM_KEYDOWN and WM_SYSKEYDOWN.
  /// \param Message the message; a key-down handler's change of the key is
  ///        written back to its WParam
  virtual void WndProc(TMessage& Message);

 protected:
  /// Applies the event bindings and published property values stored with
  /// the resource. Runs inside Create, before the window exists.
  virtual void ReadState() {}

 private:
  // Overridden by NewForm's wrapper only; see the header comment.
  virtual void MadeByNewFormOrCreateForm() = 0;

  TFormResource FResource;
  std::string FCaption;
  HWND FHandle = nullptr;
  int FClientWidth = 0;
  int FClientHeight = 0;
  bool FClientSizeSet = false;  // by SetClientSize, before the window exists
};

namespace forms_detail {
// The form class T made concrete; only NewForm creates it.
template <class T>
class TBuiltForm final : public T {
 public:
  template <class... Args>
  explicit TBuiltForm(Args&&... args) : T(std::forward<Args>(args)...) {}

 private:
  void MadeByNewFormOrCreateForm() override {}
};
}  // namespace forms_detail

/// Constructs a form and runs its creation chain. With an owner, the owner
/// destroys it; with none, the caller does.
/// \tparam T the form class
/// \param AOwner the owner, or null
/// \param args the rest of T's constructor's arguments
/// \return the form, built; an exception from Create destroys it and
///         propagates
template <class T, class... Args>
T* NewForm(TComponent* AOwner, Args&&... args) {
  T* form = new forms_detail::TBuiltForm<T>(AOwner, std::forward<Args>(args)...);
  try {
    form->Create();
    form->AfterConstruction();
  } catch (...) {
    delete form;
    throw;
  }
  return form;
}

/// The application: its forms, the message loop, and the program's names on
/// the desktop. The one object is Application, which is never destroyed: the
/// program's entry ends it with Finalize before it returns, so that nothing
/// of the platform is left for static destruction, whose order nobody
/// controls.
class TApplication : public TComponent {
 public:
  /// Starts the platform's video and event subsystems; a second call does
  /// nothing.
  /// \throws EPlatformUnavailable when there is no display (SDL's offscreen
  ///         driver counts only when SDL_VIDEODRIVER asks for it, as tests do)
  void Initialize();
  /// Whether Initialize has succeeded.
  /// \return true once it has
  bool Initialized() const { return FInitialized; }

  /// Creates a form owned by the application; the first becomes the main
  /// form.
  /// \tparam T the form class, constructed with the application as owner
  ///         and args
  /// \param Reference set to the new form
  /// \param args the rest of T's constructor's arguments
  template <class T, class... Args>
  void CreateForm(T*& Reference, Args&&... args) {
    Reference = NewForm<T>(this, std::forward<Args>(args)...);
    if (!FMainForm) FMainForm = Reference;
  }

  /// The message loop: shows the main form and dispatches events and timer
  /// ticks until Terminate or a posted quit request. Blocks while idle.
  /// Input is not queued one message per event: a run of pointer moves with
  /// no other input between them is one WM_MOUSEMOVE to the latest position,
  /// exposes are one WM_PAINT per window once no input is waiting, and a run
  /// of size changes is one WM_SIZE with the latest size; keys, buttons and
  /// wheel notches each arrive, in the order they were made. Timers keep a
  /// fixed schedule and drop the ticks a busy loop missed.
  /// \throws EPlatformUnavailable, naming the display, when the Wayland
  ///         compositor goes away: the loop ends, and Finalize still runs
  ///         afterwards (leaving the windows to the process's end). Losing
  ///         the X server ends the process at once, with exit code 1 and a
  ///         message naming the display: Xlib cannot go on after it.
  void Run();
  /// Makes Run return once the message being handled is done.
  void Terminate() { FTerminated = true; }
  /// Whether Terminate has been called.
  /// \return true once it has
  bool Terminated() const { return FTerminated; }

  /// Dispatches what is pending (events and due timer ticks) without waiting.
  /// Under a modal box, input to the forms is dropped here too.
  void ProcessMessages();

  /// The exception display: a message box with the exception's message.
  /// \param E the exception
  void ShowException(const Exception* E);

  /// The main form.
  /// \return the first form CreateForm made, or null
  TForm* MainForm() const { return FMainForm; }
  /// The program's title: the message boxes' caption.
  std::string Title;
  /// The desktop's name for the program: the window class on X11 and the app
  /// id on Wayland, which desktops match to the program's desktop entry. Set
  /// before Initialize; empty means the program's file name.
  std::string AppId;

  /// Destroys every form the application owns, and the released forms
  /// waiting for the loop. Part of Finalize, also callable earlier.
  void DestroyForms();

  /// Ends the application, in this order: destroys the forms (DestroyForms;
  /// a box they ask for meanwhile goes to stderr), forgets the timers still
  /// enabled and the events still queued, and stops SDL. Afterwards a box
  /// goes to stderr, and Initialize may start the platform again. The
  /// program's entry calls it last, after Run and after showing an
  /// exception that ended it; not from a handler.
  void Finalize();
  /// Whether Finalize is running.
  /// \return true while it runs
  bool Finalizing() const { return FFinalizing; }

 private:
  // The one object, Application, made by its storage; Title is the
  // program's file name.
  TApplication();
  friend struct TApplicationStorage;
  friend struct TApplicationBookkeeping;  // the message loop's side
  void PostQuit();
  void FormDestroyed(TForm* form);
  unsigned QuitsPosted() const { return FQuitsPosted; }

  bool FInitialized = false;
  bool FFinalizing = false;
  bool FTerminated = false;
  bool FQuitPosted = false;
  unsigned FQuitsPosted = 0;  // ever, so a modal loop sees one posted under it
  TForm* FMainForm = nullptr;
};

/// The application object.
extern TApplication* const Application;

/// Registers work to run when the display is lost and the process is about
/// to end at once (the X server went away: Xlib cannot go on; a Wayland
/// compositor that left SDL's wait hanging): writing out what a program
/// holds, such as the files of a recording. A hook runs on the thread that
/// found the loss, never talks to the display and never returns to the
/// loop; the hooks run in the order they were added.
/// \param Hook the work
/// \return its number, for RemoveDisplayLostHook
int AddDisplayLostHook(std::function<void()> Hook);
/// Removes a hook AddDisplayLostHook added; waits while the hooks run.
/// \param Id its number; 0 or one removed already does nothing
void RemoveDisplayLostHook(int Id);

/// The screen the forms are shown on.
class TScreen {
 public:
  /// The primary display's width.
  /// \return its width in pixels
  int Width() const;
  /// The primary display's height.
  /// \return its height in pixels
  int Height() const;
};

/// The screen object. Not declared at global scope, where <X11/Xlib.h>
/// declares a type Screen: it is forms::Screen, and a member of every TObject
/// (Classes.h), so the code of forms and components names it unqualified.
namespace forms {
/// The screen object.
extern TScreen* const Screen;
}  // namespace forms
