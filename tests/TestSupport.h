// What the suites share: the message boxes shown during a test, recorded
// instead of shown, and pixel read-back from the current GL context.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "BoxSeam.h"
#include "WglFaults.h"

// Every box shown since the last ClearRecordedBoxes(), oldest first. The test
// main installs the recording handler; a box closes at once with IDOK.
const std::vector<TMessageBoxRequest>& RecordedBoxes();
void ClearRecordedBoxes();

// Installs the recording handler (again), replacing whatever a test set.
void RecordMessageBoxes();

using Rgb = std::array<std::uint8_t, 3>;

// One pixel of the current context's draw buffer, (0, 0) at the bottom left
// as OpenGL counts. After SwapBuffers on the offscreen driver's pbuffer the
// frame just drawn is still there.
Rgb ReadPixel(int x, int y);

// Whether two colours differ by at most tolerance in every channel.
bool Near(const Rgb& a, const Rgb& b, int tolerance = 2);

// Injected context faults for the life of the guard.
class TWglFaults {
 public:
  explicit TWglFaults(unsigned faults) : FPrevious(SetWglFaults(faults)) {}
  ~TWglFaults() { SetWglFaults(FPrevious); }
  TWglFaults(const TWglFaults&) = delete;
  TWglFaults& operator=(const TWglFaults&) = delete;

 private:
  unsigned FPrevious;
};
