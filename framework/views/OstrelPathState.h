// The views' hook: what a viewer keeps for its camera path and its playback
// (OstrelPaths.cpp). Internal to the framework (not installed).
#pragma once

#include <memory>

#include "OstrelCameraPath.h"

struct TOstrelPathState {
  TCameraPath Path;
  std::unique_ptr<TCameraPathCurve> Curve;  // while playing
  bool Loop = false;
  double Elapsed = 0;  // milliseconds of playback so far
  unsigned Plays = 0;  // playbacks started, to tell one from the next
};
