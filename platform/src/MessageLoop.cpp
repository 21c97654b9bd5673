// The message loop: the pump, dispatch to the forms, the timers and their
// clock, the modal and handler scopes, and the forms released for the loop
// to destroy.
//
// One user-interface thread. The loop blocks in SDL_WaitEventTimeout (on
// Wayland in a wait of its own, WaylandWait.cpp) until the next event or
// the next timer deadline, so an idle program burns no CPU.
// Each round takes everything SDL has queued into the platform's own queue
// (EventQueue.h), where pointer moves, exposes and size changes collapse as
// on the desktop platform the forms were written for; then it dispatches
// event by event, paints once no input is left, and fires due timers, which
// keep a fixed schedule and drop the ticks a busy loop missed.
//
// While a message box is open (a modal loop runs), the box gets its own
// window's events; the forms get paint, size and timer ticks but no keyboard
// or pointer input. Every registry here is a plain value that is never
// destroyed: nothing of the loop runs in static destruction.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "Backend.h"
#include "BoxSeam.h"
#include "BoxWindow.h"
#include "EventQueue.h"
#include "ExtCtrls.h"
#include "LostDisplay.h"
#include "OffscreenDrawable.h"
#include "TestClock.h"
#include "TimerSchedule.h"
#include "WaylandWait.h"
#include "X11Wait.h"

namespace {

TEventQueue& Queue() {
  static auto* queue = new TEventQueue;
  return *queue;
}

std::vector<TTimer*>& Timers() {
  static auto* timers = new std::vector<TTimer*>;
  return *timers;
}

// Forms released and not destroyed yet.
std::vector<TForm*>& Released() {
  static auto* released = new std::vector<TForm*>;
  return *released;
}

backend::TClock gClock = nullptr;
int gModalDepth = 0;
int gHandlerDepth = 0;

bool IsInputMessage(UINT msg) {
  return (msg >= WM_KEYDOWN && msg <= WM_SYSKEYUP) || (msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL) ||
         msg == WM_CLOSE || msg == WM_DROPFILES;
}

// ---- Form input while a box is open, and just after ----------------------

// After a box closes, the window system may hand its owner a key-down for a
// modifier still held from closing it (Alt of Alt+F4, re-announced when the
// focus comes back) or auto-repeats of the key that closed it. Those are
// dropped; the guard ends at the first other key event or after a second.
struct TStaleKeyGuard {
  bool Armed = false;
  std::uint64_t Until = 0;
} gStaleKeys;

bool IsModifier(SDL_Keycode key) {
  switch (key) {
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE: return true;
    default: return false;
  }
}

// True when the key event is stale and must not reach a form.
bool DropStaleKey(const SDL_Event& e) {
  if (!gStaleKeys.Armed) return false;
  if (backend::Now() > gStaleKeys.Until) {
    gStaleKeys.Armed = false;
    return false;
  }
  if (e.type == SDL_KEYDOWN && (e.key.repeat != 0 || IsModifier(e.key.keysym.sym))) {
    if (IsModifier(e.key.keysym.sym)) {
      // SDL now counts the modifier as held and would add it to every key
      // that follows; its real release may have gone to the closed box.
      gStaleKeys.Armed = false;
      SDL_ResetKeyboard();
    }
    return true;
  }
  gStaleKeys.Armed = false;
  return false;
}

// Offers an event to the open boxes and applies the rules for the forms'
// input around them; true when the event is handled and must not reach a
// form.
bool DispatchToBoxes(const SDL_Event& event, Uint32 id) {
  if (id == 0) return false;
  if (backend::DispatchToOpenBox(event, id)) return true;
  // A box window kept for reuse gets nothing.
  if (backend::IsSpareBoxWindow(id)) return true;
  // Keys for a form's window may be stale ones from closing a box.
  if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && backend::FindWindow(id)) return DropStaleKey(event);
  // Window managers that do not keep a modal box above its owner (openbox)
  // let a click give the owner the focus: the box comes back to the front.
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
    if (SDL_Window* box = backend::NewestOpenBoxWindow()) SDL_RaiseWindow(box);
  return false;
}

// ---- The pump -----------------------------------------------------------------

void HandleEvent(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    // The session or a signal asks the program to end; on Wayland also a
    // broken connection, which is a lost display.
    backend::CheckWaylandConnection();
    Application->Terminate();
    return;
  }
  // Open message boxes take their own events first.
  if (!DispatchToBoxes(e, backend::EventWindowId(e))) backend::DispatchEvent(e);
  // SDL hands the dropped file's name over to whoever takes the event.
  if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) SDL_free(e.drop.file);
}

// Moves what SDL has queued into ours, where it is collapsed. Bounded, so
// that a flood of events that cannot be collapsed (keys) still leaves the
// timers their turn.
void TakeFromSdl() {
  constexpr int kChunk = 256;
  constexpr int kChunks = 4;
  SDL_Event events[kChunk];
  SDL_PumpEvents();
  for (int i = 0; i < kChunks; ++i) {
    const int got = SDL_PeepEvents(events, kChunk, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (got <= 0) break;
    Queue().Append(events, static_cast<std::size_t>(got));
    if (got < kChunk) break;
  }
}

bool Stopped(const std::function<bool()>& stop) { return stop && stop(); }

}  // namespace

namespace backend {

std::uint64_t Now() { return gClock ? gClock() : SDL_GetTicks64(); }

TClock SetClock(TClock Clock) { return std::exchange(gClock, Clock); }

}  // namespace backend

std::uint64_t LoopClock() { return backend::Now(); }
bool LoopClockReplaced() { return gClock != nullptr; }

namespace backend {

Uint32 EventWindowId(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE: return e.drop.windowID;
    default: return 0;
  }
}

// ---- Timers -------------------------------------------------------------------

void RegisterTimer(TTimer* timer) {
  auto& timers = Timers();
  if (std::find(timers.begin(), timers.end(), timer) == timers.end()) timers.push_back(timer);
}

void UnregisterTimer(TTimer* timer) { std::erase(Timers(), timer); }

void FireDueTimers() {
  // A handler may enable, disable or destroy timers: walk a snapshot and
  // fire only those still registered.
  const std::vector<TTimer*> snapshot = Timers();
  for (TTimer* timer : snapshot) {
    const auto& timers = Timers();
    if (std::find(timers.begin(), timers.end(), timer) == timers.end()) continue;
    const std::uint64_t now = Now();
    if (TTimerSchedule::Deadline(*timer) <= now) TTimerSchedule::Fire(*timer, now);
  }
}

int NextTimerTimeout() {
  const auto& timers = Timers();
  if (timers.empty()) return -1;
  std::uint64_t next = TTimerSchedule::Deadline(*timers.front());
  for (TTimer* timer : timers) next = std::min(next, TTimerSchedule::Deadline(*timer));
  const std::uint64_t now = Now();
  return next <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(next - now, 1u << 30));
}

// ---- Dispatch -----------------------------------------------------------------

void DispatchEvent(const SDL_Event& event) {
  const Uint32 id = EventWindowId(event);
  HWND window = id ? FindWindow(id) : nullptr;
  if (!window) return;
  if (event.type == SDL_WINDOWEVENT) PlaceFrame(window);
  // The drawable follows a new size before the form hears of it.
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
    BindOwnDrawable(window->Window);
  SDL_GL_GetDrawableSize(window->Window, &window->State.DrawableWidth, &window->State.DrawableHeight);
  window->State.Maximized = (SDL_GetWindowFlags(window->Window) & SDL_WINDOW_MAXIMIZED) != 0;
  if (event.type == SDL_DROPFILE) {
    if (!Modal() && event.drop.file) DispatchDrop(window, event.drop.file);
    DestroyReleasedForms();
    return;
  }
  const TMessageBatch batch = TranslateEvent(event, window->State, SDL_GetModState());
  // A drag keeps receiving moves outside the window while a button is held.
  if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
    SDL_CaptureMouse(window->State.Buttons != 0 ? SDL_TRUE : SDL_FALSE);
  const bool modal = Modal();
  for (const TMessage& m : batch) {
    if (modal && IsInputMessage(m.Msg)) continue;
    window->Form->Perform(m.Msg, m.WParam, m.LParam);
    // The handler may have released or destroyed the form, and its window
    // with it: the rest of the batch is then for nobody.
    DestroyReleasedForms();
    if (FindWindow(id) != window) return;
  }
}

void EndMessageLoop() {
  Timers().clear();
  SDL_Event event;
  while (Queue().Take(event))
    if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) SDL_free(event.drop.file);
  Uint32 windowId = 0;
  while (Queue().TakePaint(windowId)) {
  }
  gStaleKeys = {};
}

void NoteBoxClosed() { gStaleKeys = {true, Now() + 1000}; }

// ---- The pump -----------------------------------------------------------------

void PumpOnce(bool block, const std::function<bool()>& stop) {
  // Nothing more comes from a display that is gone, and SDL's calls on it
  // may never return.
  CheckWaylandConnection();
  if (DisplayLost()) return;
  // Released forms go as soon as the message that released them is done.
  const auto afterEach = [] { DestroyReleasedForms(); };
  FireDueTimers();
  afterEach();
  if (Stopped(stop)) return;

  if (Queue().Empty() && WaitsOnWayland()) {
    // On Wayland the wait is the loop's own, never SDL's (WaylandWait.cpp);
    // SDL's pump below reads what came.
    if (block && WaitForWaylandInput(NextTimerTimeout()) == 0) {
      FireDueTimers();
      afterEach();
      return;
    }
  } else if (Queue().Empty()) {
    int timeout = block ? NextTimerTimeout() : 0;
    // On X11 the wait for a timer's tick polls the display's connection
    // itself (X11Wait.cpp): a tick with nothing come costs no pump.
    if (const int waited = timeout > 0 ? WaitForX11Input(timeout) : -1; waited == 0) {
      FireDueTimers();
      afterEach();
      return;
    } else if (waited > 0) {
      timeout = NextTimerTimeout();
    }
    SDL_Event first;
    const bool got = timeout < 0 ? SDL_WaitEvent(&first) != 0 : SDL_WaitEventTimeout(&first, timeout) != 0;
    if (got) Queue().Append(&first, 1);
  }
  TakeFromSdl();

  SDL_Event event;
  while (Queue().Take(event)) {
    HandleEvent(event);
    afterEach();
    if (Stopped(stop)) return;
  }
  // Paint comes when no input is left, one for each window that asked.
  Uint32 windowId = 0;
  while (Queue().TakePaint(windowId)) {
    SDL_Event expose{};
    expose.window.type = SDL_WINDOWEVENT;
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    expose.window.windowID = windowId;
    HandleEvent(expose);
    afterEach();
    if (Stopped(stop)) return;
  }
  FireDueTimers();
  afterEach();
}

// ---- Scopes and released forms ------------------------------------------------

bool Modal() { return gModalDepth > 0; }

TModalScope::TModalScope() { ++gModalDepth; }
TModalScope::~TModalScope() { --gModalDepth; }

THandlerScope::THandlerScope() { ++gHandlerDepth; }
THandlerScope::~THandlerScope() { --gHandlerDepth; }

void ReleaseForm(TForm* form) {
  auto& released = Released();
  if (std::find(released.begin(), released.end(), form) == released.end()) released.push_back(form);
}

void ForgetReleasedForm(TForm* form) { std::erase(Released(), form); }

void DestroyReleasedForms() {
  if (gHandlerDepth > 0) return;
  // A destructor may release or destroy other forms: take one at a time.
  auto& released = Released();
  while (!released.empty()) {
    TForm* form = released.back();
    released.pop_back();
    delete form;
  }
}

}  // namespace backend

void RunModalLoop(const std::function<bool()>& Done) {
  const backend::TModalScope modal;
  // The end of the application ends the box too: Terminate, or a quit
  // request posted while it is open, which Run then still sees.
  const unsigned quits = TApplicationBookkeeping::QuitsPosted();
  const auto ended = [&] {
    return Application->Terminated() || TApplicationBookkeeping::QuitsPosted() != quits ||
           !backend::LostDisplayMessage().empty() || Done();
  };
  while (!ended()) backend::PumpOnce(true, ended);
}
