// The test seam of the message boxes, and their nested loop. Internal:
// tests include it, viewers never see it.
#pragma once

#include <functional>
#include <string>

#include "Dialogs.h"

// What a box was asked to show.
struct TMessageBoxRequest {
  HWND Owner = nullptr;
  std::string Text;
  std::string Caption;
  UINT Type = 0;
};

// A handler that replaces showing the box. An empty handler restores the
// real one. Returns the previous handler.
using TMessageBoxHandler = std::function<int(const TMessageBoxRequest&)>;
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);

// The nested loop of a modal box: dispatches window events and timer ticks
// until Done() answers true, the application is terminated, or a quit
// request is posted (which then ends Run as well), dropping
// keyboard and pointer input to the forms. Also for handlers that stand in
// for a box and want its loop.
void RunModalLoop(const std::function<bool()>& Done);
