// The SDL backend's shared internals: what a window handle, a device context
// and a rendering context are, and the message loop's parts
// (MessageLoop.cpp).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "DriveSeam.h"
#include "EventTranslation.h"
#include "Forms.h"
#include "TestClock.h"
#include "Wgl.h"

class TTimer;

struct HDC__ {
  HWND__* Window = nullptr;
  int PixelFormat = 0;  // 0 until SetPixelFormat succeeds
};

struct HWND__ {
  SDL_Window* Window = nullptr;
  TForm* Form = nullptr;
  TWindowState State;
  HDC__ DeviceContext;
  int DeviceContextUses = 0;
  // Whether the outer frame has been put where the resource says; done once,
  // when the window manager first reports the frame.
  bool FramePlaced = false;
  // Whether the form has asked for a client size of its own, which then
  // replaces the resource's outer size.
  bool ClientSizeSet = false;
  // Whether the form has asked for typed text (SetTextInput).
  bool TextInput = false;
};

struct HGLRC__ {
  SDL_GLContext Context = nullptr;
  SDL_Window* Window = nullptr;  // the window it was created for
};

// What the loop and the windows tell the application object: a quit
// request was posted (it ends Run and any modal loop under it), a form is
// being destroyed.
struct TApplicationBookkeeping {
  static void PostQuit() { Application->PostQuit(); }
  static void FormDestroyed(TForm* form) { Application->FormDestroyed(form); }
  static unsigned QuitsPosted() { return Application->QuitsPosted(); }
  // For the testing kit's stand-in for Run (DriveSeam.h).
  static bool ClaimMainForm(TForm* form) {
    if (Application->FMainForm) return false;
    Application->FMainForm = form;
    return true;
  }
  static void ForgetTerminate() { Application->FTerminated = false; }
};

namespace backend {

// Creates the SDL window of a form (hidden, with OpenGL and the platform's
// pixel format) at the resource's position with the given size in window
// units. Throws EPlatformUnavailable when no window can be made.
HWND CreateFormWindow(TForm* form, const TFormResource& resource, int width, int height);
void DestroyFormWindow(HWND window);

// Once the window manager has reported the window's frame, moves and sizes
// the client area so that the outer frame has the resource's position and
// size (its position only, when the form has set its client size). Does
// nothing before that, or after it has been done once.
void PlaceFrame(HWND window);

// The window size, in window units, whose drawable has the given size in
// pixels, when the window now measures windowSize units over drawableSize
// pixels (one axis; a size not yet known counts as one pixel a unit).
int WindowUnits(int pixels, int windowSize, int drawableSize);

// Resizes the window so that its drawable is width x height pixels.
void SetDrawableSize(HWND window, int width, int height);

// The form a window event is for; null for windows that are not ours.
HWND FindWindow(Uint32 windowId);

// The SDL window an event is for; 0 for events of no window.
Uint32 EventWindowId(const SDL_Event& event);

// Translates one event for its window and sends the messages to its form.
// While a modal loop runs, keyboard and pointer messages are dropped.
void DispatchEvent(const SDL_Event& event);

// Timers: the enabled ones, fired from the loop.
void RegisterTimer(TTimer* timer);
void UnregisterTimer(TTimer* timer);
// Fires every due timer once.
void FireDueTimers();
// One round of the message loop: fires due timers; takes what SDL has
// queued (waiting for it, but no longer than the next timer deadline, when
// block is true and nothing is pending) into the collapsing queue
// (EventQueue.h); dispatches it event by event, then the pending paints,
// then due timers again. Forms released meanwhile are destroyed after each
// event and each round of timers. Returns early, leaving the rest queued,
// as soon as stop (when given) answers true.
void PumpOnce(bool block, const std::function<bool()>& stop);

// While one lives, a modal loop runs: keyboard and pointer input to the
// forms is dropped, whoever pumps the queue (ProcessMessages included).
class TModalScope {
 public:
  TModalScope();
  ~TModalScope();
  TModalScope(const TModalScope&) = delete;
  TModalScope& operator=(const TModalScope&) = delete;
};
bool Modal();

// Forms whose Release() was called are destroyed by the loop once no
// handler runs: after the message (or the timer tick) that released them,
// never under a handler still on the stack (one that opened a box, say).
void ReleaseForm(TForm* form);
// Forgets a released form destroyed some other way.
void ForgetReleasedForm(TForm* form);
void DestroyReleasedForms();
// While one lives, a handler runs (a window procedure or a timer's).
class THandlerScope {
 public:
  THandlerScope();
  ~THandlerScope();
  THandlerScope(const THandlerScope&) = delete;
  THandlerScope& operator=(const THandlerScope&) = delete;
};

// Sends one WM_DROPFILES for the file at path to the window's form.
void DispatchDrop(HWND window, const char* path);

// Destroys a window the platform made. On Wayland with libdecor the window's
// frame is released first (see WaylandFrames.cpp); when that cannot be done
// safely the window is only hidden and false is returned: the caller keeps
// it (and may reuse it).
bool DestroySdlWindow(SDL_Window* window);

// The end of the loop (TApplication::Finalize): forgets the timers still
// enabled and drops the events still queued.
void EndMessageLoop();
// After SDL has stopped: forgets the box windows kept for reuse, which
// SDL destroyed.
void ForgetSpareBoxWindows();

// A message box has just closed: for a moment, keys that closing it left
// behind are kept from the forms.
void NoteBoxClosed();

}  // namespace backend
