// Where a viewer's snapshots go: the pictures folder the desktop names.
// Internal to the framework (not installed); the suites test it directly.
#pragma once

#include <string>
#include <string_view>

// The pictures folder as `xdg-user-dir PICTURES` reports it, from the value
// of $HOME and the text of user-dirs.dirs: the last XDG_PICTURES_DIR line's
// value, quoted or not, with a leading $HOME expanded (no other variable is;
// nothing is run). A '#' inside the value is part of it, as the shell that
// reads the file takes it. A value that is neither absolute nor under $HOME,
// or no such line, gives Home.
std::string PicturesFolderFromUserDirs(std::string_view Home, std::string_view UserDirs);

// The folder for a snapshot now: the one above, from $XDG_CONFIG_HOME (else
// ~/.config)/user-dirs.dirs, made if missing; $HOME when there is none or it
// cannot be made. Empty when $HOME is not set or not an absolute path.
std::string PicturesFolder();
