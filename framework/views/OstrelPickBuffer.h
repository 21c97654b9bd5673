// The largest selection buffer a pick grows to, for the framework's own
// tests: a scene with more hits than that is answered with the nearest of
// those recorded, flagged incomplete. Internal to the framework (not
// installed).
#pragma once

#include <cstddef>

// The limit in GLuint, for every form; returns the one before.
std::size_t SetLargestSelectBuffer(std::size_t Words);
