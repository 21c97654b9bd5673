// The view a snapshot keeps in its text chunk. Internal to the framework
// (not installed); the suites test it directly.
#pragma once

#include <string>

#include "Ostrel.h"

// The text chunk of a snapshot that holds its view (TOstrelView::ToText).
inline constexpr const char* kSnapshotViewChunk = "ostrel-view";

// The view a snapshot file keeps, read from its chunks without decoding its
// picture (of any size). False when the file cannot be read as a PNG, keeps
// no view, or keeps one that does not read; Reason then says why, in the
// caption's words. Never throws.
bool ReadSnapshotView(const std::string& Path, TOstrelView& View, std::string& Reason);
