// What the suites that drive the message loop share: SDL events built for a
// window, a timer that counts its ticks, and a bounded pump.
#pragma once

#include <SDL.h>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "ExtCtrls.h"
#include "Forms.h"

inline SDL_Event WindowEvent(Uint32 id, SDL_WindowEventID event, Sint32 data1 = 0) {
  SDL_Event e{};
  e.window.type = SDL_WINDOWEVENT;
  e.window.windowID = id;
  e.window.event = static_cast<Uint8>(event);
  e.window.data1 = data1;
  return e;
}

inline SDL_Event KeyEvent(Uint32 id, SDL_Keycode sym, SDL_Scancode scancode, Uint32 type = SDL_KEYDOWN,
                          Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.key.type = type;
  e.key.windowID = id;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  return e;
}

// A single click's press or release of the left button at (x, y).
inline SDL_Event LeftButtonEvent(Uint32 id, Uint32 type, Sint32 x = 0, Sint32 y = 0) {
  SDL_Event e{};
  e.button.type = type;
  e.button.windowID = id;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// A timer of its own (no owner) that counts its ticks.
struct TCountingTimer {
  explicit TCountingTimer(unsigned interval, std::function<void()> onTick = {}) {
    Timer->SetInterval(interval);
    Timer->OnTimer = [this, onTick = std::move(onTick)](TObject*) {
      ++Ticks;
      if (onTick) onTick();
    };
  }
  std::unique_ptr<TTimer> Timer = std::make_unique<TTimer>(nullptr);
  int Ticks = 0;
};

// Drives the loop until done() answers true or the limit passes; returns
// done().
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::steady_clock::duration limit = std::chrono::seconds(3)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) {
    Application->ProcessMessages();
    SDL_Delay(1);
  }
  return done();
}
