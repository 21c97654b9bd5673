// What the message loop (and the tests of its schedule) may do with a
// timer beyond its public face: read its next deadline, and fire it.
#pragma once

#include <cstdint>

#include "ExtCtrls.h"

struct TTimerSchedule {
  // The next deadline, in SDL ticks (ms).
  static std::uint64_t Deadline(const TTimer& timer) { return timer.FDeadline; }
  // Calls the handler; now is when the loop got to the timer. The next
  // deadline is one interval after the last, or, when the loop was so busy
  // that ticks were missed, one interval after now.
  static void Fire(TTimer& timer, std::uint64_t now) { timer.Fire(now); }
};
