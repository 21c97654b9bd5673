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
  // The next deadline counts from this tick, so late ticks are not queued.
  FDeadline = now + FInterval;
  if (OnTimer) OnTimer(this);
}
