// The frame rate a viewer shows with ShowFrameRate: the frames of the last
// second and how long each one's scene took. Internal to the framework (not
// installed).
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

class TFrameRate {
 public:
  // Counts a frame drawn at Now whose scene began at SceneStart, and forgets
  // the frames more than a second before it.
  void Add(std::chrono::steady_clock::time_point SceneStart, std::chrono::steady_clock::time_point Now);
  // "60 kl./s   2.5 ms": the frames of the last second and their scenes'
  // mean time, as the overlay shows them.
  std::string Text() const;
  void Clear() { FFrames.clear(); }

 private:
  std::vector<std::pair<std::chrono::steady_clock::time_point, double>> FFrames;
};
