// What a viewer's snapshots are called. Internal to the framework (not
// installed); the suites test it directly.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

// A snapshot's file name: "<program>-YYYY-MM-DD-HHMMSS.png" for the first
// (Attempt 1), "...-HHMMSS-2.png", "-3", ... for the next.
std::string SnapshotFileName(std::string_view Program, const std::tm& Time, int Attempt);
