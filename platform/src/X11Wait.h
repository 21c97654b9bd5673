// The message loop's wait for a timer's tick on X11 (X11Wait.cpp). Without
// X11 headers: their macros clash with the platform's names.
#pragma once

namespace backend {

// Waits up to timeoutMs for anything to take: 0 when the time ran out with
// nothing queued in SDL or on the connection, 1 when something came (or a
// signal), -1 where the wait is to be SDL's: no X connection to wait on
// (X11Connection.h), no time, or SDL's turn to look for signals (every
// 50 ms).
int WaitForX11Input(int timeoutMs);

}  // namespace backend
