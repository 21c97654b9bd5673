#include "ExtCtrls.h"

#include "Backend.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) { Restart(); }

TTimer::~TTimer() { backend::UnregisterTimer(this); }

void TTimer::SetEnabled(bool value) {
  if (FEnabled == value) return;
  FEnabled = value;
  Restart();
}

void TTimer::SetInterval(unsigned ms) {
  if (FInterval == ms) return;
  FInterval = ms;
  Restart();
}

// Enabled with a non-zero interval: armed one interval from now.
void TTimer::Restart() {
  if (FEnabled && FInterval > 0) {
    FDeadline = backend::Now() + FInterval;
    backend::RegisterTimer(this);
  } else {
    backend::UnregisterTimer(this);
  }
}

void TTimer::Fire(std::uint64_t now) {
  // A fixed schedule: one interval after the deadline that fell due, not
  // after the moment the loop got to it. Ticks missed while the loop was
  // busy are dropped, and the schedule starts again from now.
  FDeadline += FInterval;
  if (FDeadline <= now) FDeadline = now + FInterval;
  // The handler may destroy this timer (with its owner): call a copy, and
  // touch nothing of this afterwards.
  const TNotifyEvent handler = OnTimer;
  const backend::THandlerScope scope;
  if (handler) handler(this);
}
