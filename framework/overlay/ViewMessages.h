// The messages a viewer shows at the foot of its view (TOstrel::
// ShowViewMessage), each for its own time; not the caption's notices
// (OstrelNotices.h). Internal to the framework (not installed).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TTimer;

// One message on the view, and the timer that takes it away.
struct TViewMessage {
  std::string Text;
  TTimer* Timer = nullptr;
};

// The most messages shown at once; a new one over them takes the oldest's
// place.
inline constexpr std::size_t kMostViewMessages = 5;
