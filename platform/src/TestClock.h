// The clock the message loop's timers read, replaceable for tests: the
// testing kit advances a clock of its own so that timers fire
// deterministically. Nothing replaces it in a program.
#pragma once

#include <cstdint>

namespace backend {

// Milliseconds; the default is SDL's ticks since SDL started.
using TClock = std::uint64_t (*)();

// Makes the loop and its timers read Clock (null: SDL's ticks again) and
// returns the clock read before. Timers armed before keep their deadlines.
TClock SetClock(TClock Clock);

// The time the loop and its timers read now: the clock set, else SDL's.
std::uint64_t Now();

// The ms until the next timer deadline (0 when one is due), or -1 when no
// timer is enabled.
int NextTimerTimeout();

}  // namespace backend
