// The collapsing message queue as a data structure: sequences of SDL events
// in, what the loop dispatches out. Each case is written in a small
// notation: M<window>:<x> a move, B<window> a left button press, W a wheel
// notch, K a key, S<window>:<w> a size change, E<window> an expose, F a
// focus change, X a window moved; the output lists the events dispatched,
// then "|" and the windows painted.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "EventQueue.h"
#include "LoopSupport.h"

namespace {

// One token of the notation: a letter, a window number, and after ':' a
// value (x for moves, width for sizes).
SDL_Event Parse(const std::string& token) {
  const char kind = token[0];
  const auto colon = token.find(':');
  const Uint32 id = token.size() > 1 && token[1] != ':' ? static_cast<Uint32>(std::stoul(token.substr(1))) : 1;
  const Sint32 value = colon == std::string::npos ? 0 : std::stoi(token.substr(colon + 1));
  SDL_Event e{};
  switch (kind) {
    case 'M':
      e.motion.type = SDL_MOUSEMOTION;
      e.motion.windowID = id;
      e.motion.x = value;
      return e;
    case 'B':
      e.button.type = SDL_MOUSEBUTTONDOWN;
      e.button.windowID = id;
      e.button.button = SDL_BUTTON_LEFT;
      return e;
    case 'W':
      e.wheel.type = SDL_MOUSEWHEEL;
      e.wheel.windowID = id;
      e.wheel.y = 1;
      return e;
    case 'K':
      e.key.type = SDL_KEYDOWN;
      e.key.windowID = id;
      return e;
    case 'S': return WindowEvent(id, SDL_WINDOWEVENT_SIZE_CHANGED, value);
    case 'E': return WindowEvent(id, SDL_WINDOWEVENT_EXPOSED);
    case 'F': return WindowEvent(id, SDL_WINDOWEVENT_FOCUS_GAINED);
    case 'X': return WindowEvent(id, SDL_WINDOWEVENT_MOVED);
    default: ADD_FAILURE() << "unknown token " << token; return e;
  }
}

std::string Describe(const SDL_Event& e) {
  std::ostringstream out;
  switch (e.type) {
    case SDL_MOUSEMOTION: out << 'M' << e.motion.windowID << ':' << e.motion.x; break;
    case SDL_MOUSEBUTTONDOWN: out << 'B' << e.button.windowID; break;
    case SDL_MOUSEWHEEL: out << 'W' << e.wheel.windowID; break;
    case SDL_KEYDOWN: out << 'K' << e.key.windowID; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: out << 'S' << e.window.windowID << ':' << e.window.data1; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out << 'F' << e.window.windowID; break;
        case SDL_WINDOWEVENT_MOVED: out << 'X' << e.window.windowID; break;
        default: out << "window event " << int(e.window.event); break;
      }
      break;
    default: out << "event " << e.type; break;
  }
  return out.str();
}

std::vector<SDL_Event> ParseAll(const std::string& text) {
  std::vector<SDL_Event> events;
  std::istringstream in(text);
  for (std::string token; in >> token;) events.push_back(Parse(token));
  return events;
}

// Appends each group of events ("/" between groups: what one look at SDL's
// queue found) and then drains the queue.
std::string Dispatched(const std::string& arrivals) {
  TEventQueue queue;
  std::istringstream groups(arrivals);
  for (std::string group; std::getline(groups, group, '/');) {
    const std::vector<SDL_Event> events = ParseAll(group);
    queue.Append(events.data(), events.size());
  }
  std::string out;
  SDL_Event e;
  Uint32 painted = 0;
  if (queue.Size() > 0) {
    EXPECT_FALSE(queue.TakePaint(painted)) << "a paint before the input";
  }
  while (queue.Take(e)) out += (out.empty() ? "" : " ") + Describe(e);
  out += " |";
  while (queue.TakePaint(painted)) out += " " + std::to_string(painted);
  EXPECT_TRUE(queue.Empty());
  return out;
}

TEST(EventQueue, CollapsesMovesPaintsAndSizesAndKeepsEveryOtherEvent) {
  struct Case {
    const char* What;
    const char* In;
    const char* Out;
  };
  const Case cases[] = {
      {"a run of moves is the latest", "M:1 M:2 M:3 M:4", "M1:4 |"},
      {"a button splits the runs, in order", "M:1 M:2 B M:3 M:4", "M1:2 B1 M1:4 |"},
      {"a key or a wheel notch splits them too", "M:1 K M:2 W M:3", "M1:1 K1 M1:2 W1 M1:3 |"},
      {"a focus change splits them", "M:1 F M:2", "M1:1 F1 M1:2 |"},
      {"moves of two windows in turn are each kept", "M1:1 M2:2 M1:3", "M1:1 M2:2 M1:3 |"},
      {"paint and window moves do not split a run", "M:1 E X S:5 M:2", "X1 S1:5 M1:2 | 1"},
      {"runs collapse across looks at SDL's queue", "M:1 M:2 / M:3", "M1:3 |"},
      {"every wheel notch and key stays", "W W K K W", "W1 W1 K1 K1 W1 |"},
      {"a run of size changes is the latest", "S:1 S:2 S:3", "S1:3 |"},
      {"input ends a run of size changes", "S:1 K S:2", "S1:1 K1 S1:2 |"},
      {"size changes of two windows", "S1:1 S2:7 S1:2", "S2:7 S1:2 |"},
      {"exposes are one paint a window, first asked first", "E2 E1 E2 K E1", "K1 | 2 1"},
      {"a paint waits for input that comes later", "E1 / M:5 K", "M1:5 K1 | 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Dispatched(c.In), c.Out) << c.What << ": " << c.In;
}

TEST(EventQueue, AFloodOfMovesIsOneMove) {
  TEventQueue queue;
  std::vector<SDL_Event> flood;
  for (int x = 0; x < 10000; ++x) flood.push_back(Parse("M:" + std::to_string(x)));
  for (std::size_t i = 0; i < flood.size(); i += 256)
    queue.Append(flood.data() + i, std::min<std::size_t>(256, flood.size() - i));
  EXPECT_EQ(queue.Size(), 1u);
  SDL_Event e;
  ASSERT_TRUE(queue.Take(e));
  EXPECT_EQ(e.motion.x, 9999);
}

}  // namespace
