// The folder a recording goes into: checked before the first frame, by
// --record as it is parsed and by RecordSpin. Internal to the framework (not
// installed).
#pragma once

#include <string>

// Whether Folder may take a recording: missing (then it can be made) or an
// empty folder. Empty, or why not (Polish).
std::string RecordingFolderError(const std::string& Folder);
