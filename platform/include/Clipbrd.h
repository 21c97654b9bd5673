/// \file
/// The desktop's clipboard, as text: the CLIPBOARD selection on X11, the
/// selection of the Wayland data device. On Wayland a program may take the
/// selection only once one of its windows has had the keyboard focus.
#pragma once

#include <string>

/// The clipboard's text, read and written on the user-interface thread
/// after TApplication::Initialize.
class TClipboard {
 public:
  /// The clipboard's text.
  /// \return its text (UTF-8); empty when it holds none
  std::string AsText() const;
  /// Puts text on the clipboard.
  /// \param Value the text (UTF-8)
  /// \return false when the window system refused it
  bool SetAsText(const std::string& Value);
  /// Whether the clipboard holds text.
  /// \return true when AsText has something to give
  bool HasText() const;
};

/// The application's clipboard object.
/// \return the one clipboard object, never null
TClipboard* Clipboard();
