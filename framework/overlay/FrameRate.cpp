/*
 * Keeps the last second's frames as pairs of end time and scene milliseconds, and rebuilds the
 * text from their count and mean on each Add.
 */
#include "overlay/FrameRate.h"

#include <cmath>

#include "ExtCtrls.h"
#include "SysUtils.h"
#include "form/OstrelWords.h"

std::chrono::steady_clock::time_point FrameClockNow() {
  if (!LoopClockReplaced()) return std::chrono::steady_clock::now();
  return std::chrono::steady_clock::time_point(std::chrono::milliseconds(LoopClock()));
}

void TFrameRate::Add(std::chrono::steady_clock::time_point SceneStart,
                     std::chrono::steady_clock::time_point SceneDone) {
  FFrames.emplace_back(SceneDone, std::chrono::duration<double, std::milli>(SceneDone - SceneStart).count());
  // The frame just added has age zero and stays, so the division below never meets an empty list.
  std::erase_if(FFrames, [&](const auto& f) { return SceneDone - f.first > std::chrono::seconds(1); });
  double sum = 0;
  for (const auto& f : FFrames) sum += f.second;
  // To a tenth: 2.46 becomes 24.6, 25, then 2.5.
  const double ms = std::round(sum / static_cast<double>(FFrames.size()) * 10) / 10;
  FText = std::to_string(FFrames.size()) + Lang(" kl./s   ", " fps   ") + FloatToStr(ms) + " ms";
}
