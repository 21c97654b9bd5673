// The platform's own message queue between SDL's and the window procedures.
// A pure data structure over SDL events (no SDL or GL call), so its
// collapsing rules are tested without a window.
//
// The desktop platform the forms were written for never queues one message
// per native event, and this queue keeps its semantics:
//   pointer moves   a run of motion events for one window, with no other
//                   input event between them (key, button, wheel, text,
//                   focus, enter/leave, close), is one move: the latest, with
//                   its position and button state. Moves before a button
//                   release still come before the release.
//   paint           exposes do not queue: each marks its window as needing a
//                   paint, and one WM_PAINT a window follows once no input is
//                   left in the queue.
//   size changes    a run of size changes of one window (no input between)
//                   is one, the latest.
//   everything else keys, wheel notches, buttons, window state changes: kept,
//                   each, in the order they came.
// So a handler that draws on every message stays about one frame behind the
// hand, however fast the pointer reports.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <deque>
#include <vector>

class TEventQueue {
 public:
  // Appends events in the order SDL delivered them, then collapses the
  // whole queue by the rules above.
  void Append(const SDL_Event* events, std::size_t count);

  // The oldest event; false when none is left. Paints are not events here:
  // see TakePaint.
  bool Take(SDL_Event& event);

  // Once no event is left: a window (SDL id) that needs its paint, which is
  // then no longer pending; false when none does.
  bool TakePaint(Uint32& windowId);

  bool Empty() const { return FEvents.empty() && FPaints.empty(); }
  std::size_t Size() const { return FEvents.size(); }

 private:
  void Collapse();
  void MarkForPaint(Uint32 windowId);

  std::deque<SDL_Event> FEvents;
  std::vector<Uint32> FPaints;  // in the order the windows first asked
  // Collapse's working space, kept between rounds.
  std::vector<bool> FDropped;
  std::vector<Uint32> FLaterSizeWindows;
  std::vector<Uint32> FExposed;
};

// Whether an event is user input that ends a run of moves or size changes.
bool IsInputEvent(const SDL_Event& event);
