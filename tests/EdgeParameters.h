// Message parameters at the edges of the words the window procedures unpack:
// 0, +-1, the 16-bit edges, the high word alone and the top bit. Shared by
// the message storm and the fuzz targets.
#pragma once

#include <cstdint>

inline constexpr std::uintptr_t kEdgeParameters[] = {
    0, 1, std::uintptr_t(-1), 0x7FFF, 0x8000, 0xFFFF, 0xFFFF0000u, 0x80000000u,
};
