/*
 * Keeps one process-wide list of message box requests, filled by the installed handler, and reads
 * and compares pixels for the suites.
 */
#include "TestSupport.h"

#include <GL/gl.h>

#include <cstdlib>

namespace {
std::vector<TMessageBoxRequest>& Boxes() {
  // Built on first use, so it exists whichever caller comes first.
  static std::vector<TMessageBoxRequest> boxes;
  return boxes;
}
}  // namespace

const std::vector<TMessageBoxRequest>& RecordedBoxes() { return Boxes(); }
void ClearRecordedBoxes() { Boxes().clear(); }

void RecordMessageBoxes() {
  SetMessageBoxHandler([](const TMessageBoxRequest& request) {
    Boxes().push_back(request);
    return IDOK;
  });
}

Rgb ReadPixel(int x, int y) {
  Rgb pixel{};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel.data());
  return pixel;
}

bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  // With tolerance 2, 255 against 253 passes and against 252 fails.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
  return true;
}
