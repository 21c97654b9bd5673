// The SDL event translation: turns one SDL event into the window messages a
// Win32 window would receive. A pure function of the event and the window's
// input state; it makes no SDL or GL call, so it is tested without a window.
//
// Produces:
//   window exposed            WM_PAINT
//   size changed              WM_SIZE (SIZE_RESTORED / SIZE_MAXIMIZED; lParam =
//                             drawable width, height in pixels)
//   minimised                 WM_SIZE (SIZE_MINIMIZED, 0 x 0)
//   shown / hidden            nothing; recorded in the window state, like
//                             minimised and restored, so that frames are not
//                             drawn for a window nobody can see
//   maximised / restored      WM_SYSCOMMAND SC_MAXIMIZE / SC_RESTORE, unless the
//                             change was asked for by our own ShowWindow
//   close request             WM_CLOSE
//   key down (repeats too)    WM_KEYDOWN, or WM_SYSKEYDOWN with Alt held
//   key up                    WM_KEYUP / WM_SYSKEYUP
//   mouse motion              WM_MOUSEMOVE
//   button down / up          WM_[LRM]BUTTONDOWN / UP; an even-numbered press
//                             of a multi-click as WM_[LRM]BUTTONDBLCLK
//   wheel                     WM_MOUSEWHEEL, one per whole notch (+-120),
//                             fractional (touchpad) scrolling accumulated
//   text input                WM_UNICHAR, one per character (its code point)
// Does not produce: focus, enter/leave, text editing, touch, X1/X2 buttons,
// horizontal wheel (no handler uses them).
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>

#include "Messages.h"

struct TWindowState {
  // Filled by the caller before each translation: the drawable size in
  // pixels, which differs from window coordinates on high-density screens.
  int DrawableWidth = 0;
  int DrawableHeight = 0;
  // Filled by the caller like the drawable size (SDL_WINDOW_MAXIMIZED): a
  // size change of a maximised window is reported as SIZE_MAXIMIZED.
  bool Maximized = false;
  // Set by our own ShowWindow (maximise or restore) when SDL still has an
  // event to send for it; that next maximise or restore event clears it
  // instead of making a WM_SYSCOMMAND.
  bool OwnStateChangePending = false;
  // Buttons held (SDL_BUTTON masks), tracked from button and motion events.
  Uint32 Buttons = 0;
  // Fractional wheel movement not yet worth a whole notch.
  float WheelRemainder = 0.0f;
  // Tracked from the window's own events: minimised until it is restored or
  // maximised; hidden from a hide until the next show. A window that was
  // never shown has had neither, so it counts as on screen.
  bool Minimized = false;
  bool Hidden = false;
};

// The messages one event yields, in order.
struct TMessageBatch {
  static constexpr std::size_t Capacity = 32;  // a text event's characters
  std::array<TMessage, Capacity> Items{};
  std::size_t Count = 0;

  void Push(UINT msg, WPARAM w, LPARAM l) {
    if (Count < Capacity) Items[Count++] = TMessage{msg, w, l, 0};
  }
  const TMessage* begin() const { return Items.data(); }
  const TMessage* end() const { return Items.data() + Count; }
};

// mods: the modifier keys held when the event is handled (SDL_GetModState),
// used for the MK_SHIFT / MK_CONTROL flags of pointer messages. Key events
// take theirs from the event itself.
TMessageBatch TranslateEvent(const SDL_Event& event, TWindowState& state, SDL_Keymod mods);
