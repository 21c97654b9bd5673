// What a viewer keeps for its overlay, made on first use: the glyph atlas,
// the messages on the view, the frame rate, the described keys and whether
// the key help is shown. The overlay's hook: the one header of overlay/ the
// form includes. Internal to the framework (not installed).
#pragma once

#include <string>
#include <vector>

#include "Classes.h"
#include "overlay/FrameRate.h"
#include "overlay/GlyphAtlas.h"
#include "overlay/OstrelNotices.h"
#include "overlay/ViewMessages.h"

struct TOstrelOverlayState {
  TGlyphAtlas Atlas;
  std::vector<TViewMessage> Messages;  // oldest first
  struct TDescribedKey {
    WORD Key = 0;
    TShiftState Shift;
    std::string Text;
  };
  std::vector<TDescribedKey> Keys;  // in the order described
  bool KeyHelpShown = false;
  TFrameRate FrameRate;
};

// The name of a key with its modifiers, as the key help shows it: "Ctrl+S",
// "Shift+Home", "?".
std::string KeyName(WORD Key, TShiftState Shift);
