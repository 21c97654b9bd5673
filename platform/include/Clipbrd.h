// The desktop's clipboard, as text: the CLIPBOARD selection on X11, the
// selection of the Wayland data device. On Wayland a program may take the
// selection only once one of its windows has had the keyboard focus.
#pragma once

#include <string>

class TClipboard {
 public:
  // The clipboard's text (UTF-8); empty when it holds none.
  std::string AsText() const;
  // Puts Value on the clipboard; false when the window system refused it.
  bool SetAsText(const std::string& Value);
  bool HasText() const;
};

// The application's clipboard object.
TClipboard* Clipboard();
