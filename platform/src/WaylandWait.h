// The message loop's wait on Wayland (WaylandWait.cpp).
#pragma once

namespace backend {

// Whether the loop waits on the Wayland connection itself: SDL's windows
// are Wayland's and the connection is noted (LostDisplay.h).
bool WaitsOnWayland();
// Waits up to timeoutMs (negative: with no end) for anything to take, and
// leaves the reading to SDL's pump: 0 when the time ran out with nothing
// come, 1 when something came (or a signal). Never longer than a short
// turn, after which SDL's pump looks for what it does on a clock of its own.
int WaitForWaylandInput(int timeoutMs);
// Starts and stops the wake-up for events pushed from other threads, with
// the connection's note.
void NoteWaylandWait();
void ForgetWaylandWait();

}  // namespace backend
