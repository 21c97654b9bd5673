// The test seam of the GL context calls: faults injected into them, each
// making its call fail as the real one would. Internal: tests include it,
// viewers never see it.
#pragma once

#include "Wgl.h"

namespace wgl_faults {
inline constexpr unsigned ChoosePixelFormat = 1u << 0;
inline constexpr unsigned SetPixelFormat = 1u << 1;
inline constexpr unsigned CreateContext = 1u << 2;
inline constexpr unsigned MakeCurrent = 1u << 3;
}  // namespace wgl_faults

// Replaces the set of injected faults; returns the previous set.
unsigned SetWglFaults(unsigned faults);
