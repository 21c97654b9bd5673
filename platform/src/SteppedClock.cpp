// The stepped clock of UseSteppedClock and StepTimers: the time the loop
// and its timers read moves only when StepTimers moves it.
#include "Backend.h"
#include "ExtCtrls.h"

namespace {

std::uint64_t gSteppedNow = 0;
bool gStepped = false;
std::uint64_t SteppedNow() { return gSteppedNow; }

// The loop run until the events queued are handled.
void Settle() {
  for (int round = 0; round < 64; ++round) {
    Application->ProcessMessages();
    if (!backend::EventsPending()) return;
  }
}

}  // namespace

void UseSteppedClock() {
  if (gStepped) return;
  gSteppedNow = backend::Now();
  backend::SetClock(&SteppedNow);
  gStepped = true;
}

bool StepTimers(unsigned Milliseconds) {
  UseSteppedClock();
  const std::uint64_t end = gSteppedNow + Milliseconds;
  // A deadline due at once again after a round is a timer that never moves on.
  int dueAgain = 0;
  for (;;) {
    const int next = backend::NextTimerTimeout();
    if (next < 0 || gSteppedNow + static_cast<std::uint64_t>(next) > end) break;
    dueAgain = next == 0 ? dueAgain + 1 : 0;
    if (dueAgain > 1000) return false;
    gSteppedNow += static_cast<std::uint64_t>(next);
    Settle();
  }
  gSteppedNow = end;
  Settle();
  return true;
}
