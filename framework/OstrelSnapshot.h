// Where a viewer's snapshots go and what they are called, and the reasons a
// PNG file could not be read or written, in the caption's words. Internal to
// the framework (not installed); the suites test it directly.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "Ostrel.h"
#include "PngFile.h"

// The text chunk of a snapshot that holds its view (TOstrelView::ToText).
inline constexpr const char* kSnapshotViewChunk = "ostrel-view";

// The pictures folder as `xdg-user-dir PICTURES` reports it, from the value
// of $HOME and the text of user-dirs.dirs: the last XDG_PICTURES_DIR line's
// value, quoted or not, with a leading $HOME expanded (no other variable is;
// nothing is run). A value that is neither absolute nor under $HOME, or no
// such line, gives Home.
std::string PicturesFolderFromUserDirs(std::string_view Home, std::string_view UserDirs);

// The folder for a snapshot now: the one above, from $XDG_CONFIG_HOME (else
// ~/.config)/user-dirs.dirs, made if missing; $HOME when there is none or it
// cannot be made. Empty when $HOME is not set either.
std::string PicturesFolder();

// A snapshot's file name: "<program>-YYYY-MM-DD-HHMMSS.png" for the first
// (Attempt 1), "...-HHMMSS-2.png", "-3", ... for the next.
std::string SnapshotFileName(std::string_view Program, const std::tm& Time, int Attempt);

// Why a PNG file could not be read or written, for a caption or a box.
std::string PngErrorText(TPngError Error, const std::string& Detail);

// The view a snapshot file keeps. False when the file cannot be read as a
// PNG, keeps no view, or keeps one that does not read; Reason then says
// why, in the caption's words.
bool ReadSnapshotView(const std::string& Path, TOstrelView& View, std::string& Reason);
