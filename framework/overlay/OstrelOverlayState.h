// What a viewer keeps for its overlay, made on first use: the text cache,
// the messages on the view, the frame rate and whether the key help is
// shown. The overlay's hook: the one header of overlay/ the form includes.
// Internal to the framework (not installed).
#pragma once

#include <vector>

#include "overlay/FrameRate.h"
#include "overlay/OstrelNotices.h"
#include "overlay/OstrelTextCache.h"
#include "overlay/ViewMessages.h"

struct TOstrelOverlayState {
  TTextCache Texts;
  std::vector<TViewMessage> Messages;  // oldest first
  bool KeyHelpShown = false;
  TFrameRate FrameRate;
};
