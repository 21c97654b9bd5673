// The collapsing message queue; its rules are listed in EventQueue.h.
#include "EventQueue.h"

#include <algorithm>

namespace {

bool IsWindowEvent(const SDL_Event& e, SDL_WindowEventID id) {
  return e.type == SDL_WINDOWEVENT && e.window.event == id;
}

}  // namespace

bool IsInputEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_DROPFILE:
    case SDL_QUIT: return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_TAKE_FOCUS:
        case SDL_WINDOWEVENT_CLOSE: return true;
        default: return false;
      }
    default: return false;
  }
}

void TEventQueue::Append(const SDL_Event* events, std::size_t count) {
  if (count == 0) return;
  FEvents.insert(FEvents.end(), events, events + count);
  Collapse();
}

bool TEventQueue::Take(SDL_Event& event) {
  if (FEvents.empty()) return false;
  event = FEvents.front();
  FEvents.pop_front();
  return true;
}

bool TEventQueue::TakePaint(Uint32& windowId) {
  if (!FEvents.empty() || FPaints.empty()) return false;
  windowId = FPaints.front();
  FPaints.erase(FPaints.begin());
  return true;
}

void TEventQueue::MarkForPaint(Uint32 windowId) {
  if (std::find(FPaints.begin(), FPaints.end(), windowId) == FPaints.end()) FPaints.push_back(windowId);
}

// One walk from the newest event back: an event is dropped when a later one
// of its run stands for it. What a run may not cross is any input event,
// so the order of input is never changed. The walk only marks; the kept
// events then close up in place, so a flood costs no allocation per round.
void TEventQueue::Collapse() {
  // The window of the next input event when that event is a move; 0 when
  // the next input is anything else.
  Uint32 laterMoveWindow = 0;
  // Windows with a size change later in the current run.
  FLaterSizeWindows.clear();
  FExposed.clear();
  FDropped.assign(FEvents.size(), false);

  for (std::size_t i = FEvents.size(); i-- > 0;) {
    const SDL_Event& e = FEvents[i];
    if (e.type == SDL_MOUSEMOTION) {
      FDropped[i] = laterMoveWindow != 0 && laterMoveWindow == e.motion.windowID;
      laterMoveWindow = e.motion.windowID;
    } else if (IsWindowEvent(e, SDL_WINDOWEVENT_EXPOSED)) {
      FExposed.push_back(e.window.windowID);
      FDropped[i] = true;
    } else if (IsWindowEvent(e, SDL_WINDOWEVENT_SIZE_CHANGED)) {
      const Uint32 id = e.window.windowID;
      FDropped[i] = std::find(FLaterSizeWindows.begin(), FLaterSizeWindows.end(), id) != FLaterSizeWindows.end();
      if (!FDropped[i]) FLaterSizeWindows.push_back(id);
    } else if (IsInputEvent(e)) {
      laterMoveWindow = 0;
      FLaterSizeWindows.clear();
    }
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < FEvents.size(); ++i)
    if (!FDropped[i]) FEvents[kept++] = FEvents[i];
  FEvents.resize(kept);
  // Collected newest first; the window that asked first is painted first.
  for (auto it = FExposed.rbegin(); it != FExposed.rend(); ++it) MarkForPaint(*it);
}
