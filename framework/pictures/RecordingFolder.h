// The folder a recording goes into: checked before the first frame, by
// --record as it is parsed and by RecordSpin. Internal to the framework (not
// installed).
#pragma once

#include <string>

// Whether Folder may take a recording: missing (then it can be made) or an
// empty folder; for a film's name (VideoFormatOf), nothing there and a build
// with films. Empty, or why not (in the viewer's language).
std::string RecordingFolderError(const std::string& Folder);
