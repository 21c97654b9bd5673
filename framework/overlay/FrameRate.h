// The frame rate a viewer shows with ShowFrameRate: the frames of the last
// second and how long each one's scene took. Internal to the framework (not
// installed).
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

// The clock the frame rate is timed by: the steady clock, or the loop's
// while a test's clock stands in for it, so a frame with the frame rate
// comes out the same on every run.
std::chrono::steady_clock::time_point FrameClockNow();

class TFrameRate {
 public:
  // Counts a frame whose scene ran from SceneStart to SceneDone, forgets
  // the frames more than a second before it, and sets the text.
  void Add(std::chrono::steady_clock::time_point SceneStart, std::chrono::steady_clock::time_point SceneDone);
  // "60 kl./s   2.5 ms": the frames of the last second and their scenes'
  // mean time, as the overlay shows them, from the last frame counted; a
  // picture's tiles show it too. Empty before the first.
  const std::string& Text() const { return FText; }
  void Clear() {
    FFrames.clear();
    FText.clear();
  }

 private:
  std::vector<std::pair<std::chrono::steady_clock::time_point, double>> FFrames;
  std::string FText;
};
