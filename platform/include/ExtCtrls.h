// TTimer: a component that calls its OnTimer handler every Interval
// milliseconds while Enabled, from the application's message loop on the
// user-interface thread. Ticks keep a fixed schedule, one interval after
// another; ticks that fall due while the loop is busy are dropped, not made
// up, and the schedule then starts again from the moment the loop is free.
#pragma once

#include <cstdint>

#include "Classes.h"

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned ms);

  // The handler may replace or clear OnTimer, or destroy the timer, while
  // it runs.
  TNotifyEvent OnTimer;

 private:
  friend struct TTimerSchedule;  // the message loop's view of the schedule
  void Restart();
  void Fire(std::uint64_t now);

  bool FEnabled = true;
  unsigned FInterval = 1000;
  std::uint64_t FDeadline = 0;
};
