// The desktop's clipboard, through SDL: text only.
#include <SDL.h>

#include "Clipbrd.h"

namespace {
TClipboard gClipboard;
}  // namespace

TClipboard* Clipboard() { return &gClipboard; }

// SDL_GetClipboardText hands over a buffer the caller owns, so the text is copied before SDL_free
// releases it; a null result reads as empty text.
std::string TClipboard::AsText() const {
  char* text = SDL_GetClipboardText();
  std::string value = text ? text : "";
  SDL_free(text);
  return value;
}

bool TClipboard::SetAsText(const std::string& Value) { return SDL_SetClipboardText(Value.c_str()) == 0; }

bool TClipboard::HasText() const { return SDL_HasClipboardText() == SDL_TRUE; }
