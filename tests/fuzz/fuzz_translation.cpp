// Fuzzes the SDL event translation: each input is a sequence of SDL events
// of the kinds it handles (and some it does not), every field fuzzed, fed
// to TranslateEvent with one window state kept across the sequence, as a
// window's is. After every event:
//   - the batch holds no more than its capacity,
//   - every wheel message carries a whole notch (+-120), never 0,
//   - the wheel remainder stays a finite fraction of a notch,
//   - key messages carry a virtual-key code (1..255),
//   - only the messages the translation documents come out.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "EventTranslation.h"
#include "FuzzInput.h"

namespace {

const Uint8 kWindowEvents[] = {SDL_WINDOWEVENT_SHOWN,     SDL_WINDOWEVENT_HIDDEN,       SDL_WINDOWEVENT_EXPOSED,
                               SDL_WINDOWEVENT_MOVED,     SDL_WINDOWEVENT_RESIZED,      SDL_WINDOWEVENT_SIZE_CHANGED,
                               SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MAXIMIZED,    SDL_WINDOWEVENT_RESTORED,
                               SDL_WINDOWEVENT_ENTER,     SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_CLOSE};

[[noreturn]] void Fail(const char* what, const TMessage& m) {
  std::fprintf(stderr, "invariant broken: %s (msg %u, wParam 0x%llx, lParam 0x%llx)\n", what, m.Msg,
               static_cast<unsigned long long>(m.WParam), static_cast<unsigned long long>(m.LParam));
  std::abort();
}

SDL_Event ReadEvent(TFuzzInput& in) {
  SDL_Event e{};
  switch (in.Byte() % 6) {
    case 0:
      e.type = SDL_WINDOWEVENT;
      e.window.event = in.Bit() ? in.Pick(kWindowEvents) : in.Byte();
      e.window.data1 = in.Read<Sint32>();
      e.window.data2 = in.Read<Sint32>();
      break;
    case 1:
      e.type = in.Bit() ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.repeat = in.Byte();
      e.key.keysym.scancode = static_cast<SDL_Scancode>(in.Read<Uint16>() % SDL_NUM_SCANCODES);
      e.key.keysym.sym = in.Read<SDL_Keycode>();
      e.key.keysym.mod = in.Read<Uint16>();
      break;
    case 2:
      e.type = SDL_MOUSEMOTION;
      e.motion.state = in.Read<Uint32>();
      e.motion.x = in.Read<Sint32>();
      e.motion.y = in.Read<Sint32>();
      break;
    case 3:
      e.type = in.Bit() ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = in.Byte();
      e.button.clicks = in.Byte();
      e.button.x = in.Read<Sint32>();
      e.button.y = in.Read<Sint32>();
      break;
    case 4:
      e.type = SDL_MOUSEWHEEL;
      e.wheel.x = in.Read<Sint32>();
      e.wheel.y = in.Read<Sint32>();
      e.wheel.preciseX = in.Read<float>();
      e.wheel.preciseY = in.Read<float>();  // NaN and infinities included
      e.wheel.direction = in.Read<Uint32>();
      e.wheel.mouseX = in.Read<Sint32>();
      e.wheel.mouseY = in.Read<Sint32>();
      break;
    default:
      e.type = in.Read<Uint32>();  // anything else SDL may send
      break;
  }
  return e;
}

bool Documented(UINT msg) {
  switch (msg) {
    case WM_PAINT:
    case WM_SIZE:
    case WM_SYSCOMMAND:
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_MOUSEWHEEL: return true;
    default: return msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK;
  }
}

void Check(const TMessageBatch& batch, const TWindowState& state) {
  if (batch.Count > TMessageBatch::Capacity) Fail("batch beyond its capacity", {});
  for (const TMessage& m : batch) {
    if (!Documented(m.Msg)) Fail("undocumented message", m);
    const bool key = m.Msg == WM_KEYDOWN || m.Msg == WM_KEYUP || m.Msg == WM_SYSKEYDOWN || m.Msg == WM_SYSKEYUP;
    if (key && (m.WParam == 0 || m.WParam > 0xFF)) Fail("key message without a virtual-key code", m);
    if (m.Msg == WM_MOUSEWHEEL && std::abs(GET_WHEEL_DELTA_WPARAM(m.WParam)) != WHEEL_DELTA)
      Fail("wheel message that is not one notch", m);
  }
  if (!std::isfinite(state.WheelRemainder) || std::fabs(state.WheelRemainder) >= 1.0f)
    Fail("wheel remainder not a finite fraction", {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzInput in(data, size);
  TWindowState state;
  for (int events = 0; !in.Empty() && events < 256; ++events) {
    // What the caller fills in before each translation.
    state.DrawableWidth = in.Read<Sint16>();
    state.DrawableHeight = in.Read<Sint16>();
    state.Maximized = in.Bit();
    if (in.Bit()) state.OwnStateChangePending = true;  // our own ShowWindow ran
    const SDL_Event event = ReadEvent(in);
    const TMessageBatch batch = TranslateEvent(event, state, static_cast<SDL_Keymod>(in.Read<Uint16>()));
    Check(batch, state);
  }
  return 0;
}
