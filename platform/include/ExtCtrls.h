/// \file
/// TTimer: a component that calls its OnTimer handler every Interval
/// milliseconds while Enabled, from the application's message loop on the
/// user-interface thread. Ticks keep a fixed schedule, one interval after
/// another; ticks that fall due while the loop is busy are dropped, not made
/// up, and the schedule then starts again from the moment the loop is free.
#pragma once

#include <cstdint>

#include "Classes.h"

/// A timer of the message loop; see the file's description.
class TTimer : public TComponent {
 public:
  /// A timer, enabled, at 1000 ms; its first tick is one interval from now.
  /// \param AOwner the owner that destroys it (a form, say)
  explicit TTimer(TComponent* AOwner);
  /// Stops the timer for good.
  ~TTimer() override;

  /// Whether it ticks.
  /// \return true while enabled
  bool Enabled() const { return FEnabled; }
  /// Starts or stops it; starting schedules the next tick one interval from
  /// now. The value it has already changes nothing.
  /// \param value true to start
  void SetEnabled(bool value);
  /// The interval.
  /// \return milliseconds between ticks
  unsigned Interval() const { return FInterval; }
  /// Sets the interval; a new one schedules the next tick one interval from
  /// now.
  /// \param ms milliseconds between ticks; 0 stops the ticks
  void SetInterval(unsigned ms);

  /// Called at each tick, with the timer as Sender; none when empty. The
  /// handler may replace or clear OnTimer, or destroy the timer, while it
  /// runs.
  TNotifyEvent OnTimer;

 private:
  friend struct TTimerSchedule;  // the message loop's view of the schedule
  void Restart();
  void Fire(std::uint64_t now);

  bool FEnabled = true;
  unsigned FInterval = 1000;
  std::uint64_t FDeadline = 0;
};

/// The time the message loop and its timers read, in milliseconds: SDL's
/// ticks, or the clock a test put in their place (the testing kit's, the
/// stepped clock).
/// \return the milliseconds
std::uint64_t LoopClock();
/// Whether a test's clock stands in for the real one, so that what is timed
/// by LoopClock comes out the same on every run.
/// \return true under the testing kit's clock or the stepped clock
bool LoopClockReplaced();

/// Puts every timer on a clock that stands still until StepTimers moves it,
/// for frames that must come out the same on every run: it starts at the
/// time of the call, and timers enabled after it count from there. Nothing
/// waits for a deadline any more; the real clock does not come back.
void UseSteppedClock();
/// Moves the stepped clock on (UseSteppedClock first, else it is made the
/// clock now) deadline by deadline: at each timer deadline on the way the
/// loop runs, so every tick falls due and fires in order, as do the frames
/// the ticks draw. Never sleeps.
/// \param Milliseconds how far the clock moves on
/// \return false when a timer stays due however often it fires
bool StepTimers(unsigned Milliseconds);
