// xtest_drag: a pointer drag through the XTEST extension at a steady, high
// rate (thousands of motion events a second, far beyond what xdotool can
// send), for tests and benchmarks of how a program copes with a flood of
// pointer motion.
//
//   xtest_drag --button N --from X,Y --to X,Y --rate EVENTS_PER_SECOND
//              --count N [--release]
//
// Moves the pointer to --from (screen coordinates), presses the button there
// and then sends --count motion events, the i-th at i / --rate seconds after
// the press. Each is paced against its absolute CLOCK_MONOTONIC deadline, so
// a late wake-up does not shift the ones after it (when the sender falls
// behind, the late events go at once). The path runs along the straight
// line from --from to --to and zig-zags about it, so that every motion goes
// to a position different from the one before (a flood of a long drag over
// a short distance would otherwise repeat positions, which the X server
// drops); the last motion is exactly at --to. With --release the button is
// released there right after the last motion.
//
// Every event is flushed to the server as it is sent, and a final XSync
// waits until the server has processed them all. Then it prints the
// CLOCK_MONOTONIC time in nanoseconds of that moment, the time of the last
// event, on standard output. Exit status 0 on success, 1 when the display
// or the XTEST extension is missing, 2 on misuse.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

struct TPoint {
  long X = 0;
  long Y = 0;
};

struct TOptions {
  unsigned Button = 0;
  TPoint From, To;
  bool HaveFrom = false, HaveTo = false;
  double Rate = 0;
  long Count = 0;
  bool Release = false;
};

bool ParseLong(const char* text, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return errno == 0 && end != text && *end == '\0';
}

bool ParsePoint(const std::string& text, TPoint& point) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return false;
  return ParseLong(text.substr(0, comma).c_str(), point.X) && ParseLong(text.substr(comma + 1).c_str(), point.Y);
}

bool ParseOptions(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--release") {
      options.Release = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    long number = 0;
    if (arg == "--button" && ParseLong(value.c_str(), number) && number >= 1 && number <= 255) {
      options.Button = static_cast<unsigned>(number);
    } else if (arg == "--from" && ParsePoint(value, options.From)) {
      options.HaveFrom = true;
    } else if (arg == "--to" && ParsePoint(value, options.To)) {
      options.HaveTo = true;
    } else if (arg == "--rate") {
      char* end = nullptr;
      options.Rate = std::strtod(value.c_str(), &end);
      if (end == value.c_str() || *end != '\0' || !(options.Rate > 0) || !std::isfinite(options.Rate)) return false;
    } else if (arg == "--count" && ParseLong(value.c_str(), number) && number >= 1) {
      options.Count = number;
    } else {
      return false;
    }
  }
  const bool sameEnds = options.From.X == options.To.X && options.From.Y == options.To.Y;
  // A single motion from a point to itself would not move the pointer.
  return options.Button != 0 && options.HaveFrom && options.HaveTo && options.Rate > 0 && options.Count > 0 &&
         !(options.Count == 1 && sameEnds);
}

using TNanoseconds = long long;

TNanoseconds Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<TNanoseconds>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void SleepUntil(TNanoseconds deadline) {
  timespec at{};
  at.tv_sec = static_cast<time_t>(deadline / 1000000000LL);
  at.tv_nsec = static_cast<long>(deadline % 1000000000LL);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

// The i-th of count positions (1 to count) from from to to. The line's
// points, rounded towards from, advance by less than amplitude per step on
// each axis; the zig-zag puts the points in between amplitude to one side
// and to the other in turn (both ends on the line), so every step changes
// both coordinates by at least amplitude minus the line's step: never zero.
TPoint PathPoint(const TOptions& o, long i) {
  const long dx = o.To.X - o.From.X, dy = o.To.Y - o.From.Y;
  const long amplitude = std::max(std::labs(dx), std::labs(dy)) / o.Count + 2;
  const long side = (i == o.Count) ? 0 : (i % 2 == 1 ? amplitude : -amplitude);
  const auto along = [&](long start, long d) {
    return start + static_cast<long>(static_cast<long long>(d) * i / o.Count);
  };
  return {along(o.From.X, dx) + side, along(o.From.Y, dy) + side};
}

void Move(Display* display, TPoint p) {
  XTestFakeMotionEvent(display, -1, static_cast<int>(p.X), static_cast<int>(p.Y), CurrentTime);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: xtest_drag --button N --from X,Y --to X,Y --rate EVENTS_PER_SECOND --count N "
                 "[--release]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xtest_drag: cannot open the display\n");
    return 1;
  }
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
    std::fprintf(stderr, "xtest_drag: the X server has no XTEST extension\n");
    XCloseDisplay(display);
    return 1;
  }

  Move(display, options.From);
  XTestFakeButtonEvent(display, options.Button, True, CurrentTime);
  XSync(display, False);
  const TNanoseconds start = Now();
  const double period = 1e9 / options.Rate;
  for (long i = 1; i <= options.Count; ++i) {
    SleepUntil(start + std::llround(static_cast<double>(i) * period));
    Move(display, PathPoint(options, i));
  }
  if (options.Release) XTestFakeButtonEvent(display, options.Button, False, CurrentTime);
  XSync(display, False);
  const TNanoseconds last = Now();
  std::printf("%lld\n", last);
  XCloseDisplay(display);
  return 0;
}
