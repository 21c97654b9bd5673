#include "overlay/FrameRate.h"

#include <cmath>

#include "SysUtils.h"
#include "form/OstrelWords.h"

void TFrameRate::Add(std::chrono::steady_clock::time_point SceneStart, std::chrono::steady_clock::time_point Now) {
  FFrames.emplace_back(Now, std::chrono::duration<double, std::milli>(Now - SceneStart).count());
  std::erase_if(FFrames, [&](const auto& f) { return Now - f.first > std::chrono::seconds(1); });
}

std::string TFrameRate::Text() const {
  double sum = 0;
  for (const auto& f : FFrames) sum += f.second;
  const double ms = std::round(sum / static_cast<double>(FFrames.size()) * 10) / 10;
  return std::to_string(FFrames.size()) + Lang(" kl./s   ", " fps   ") + FloatToStr(ms) + " ms";
}
