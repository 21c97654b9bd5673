// The pictures a program's options ask for (program/OstrelOptions.cpp
// parses them): --snapshot written and --record's spin, turntable or path
// recorded, with a
// progress line on stderr while it is a terminal, and --record's folder
// checked as it is parsed. Internal to the framework (not installed).
#pragma once

#include <functional>
#include <string>

#include "Ostrel.h"
#include "pictures/OstrelTiles.h"
#include "pictures/RecordingFolder.h"

// The size and supersampling of the pictures, and the program's name for
// the progress line.
struct TOptionPicture {
  int Width = 0, Height = 0;  // 0: the window's
  int Supersample = 1;        // 1 to kMaxSupersample
  std::string Program;
};

// --snapshot: the window's frame when the window is the picture's size and
// no supersampling is asked for (as it always was), else the picture drawn
// in tiles. False, with Reason (Polish), when it cannot be written.
bool WriteSnapshotOption(TOstrel& Viewer, const std::string& Path, const TOptionPicture& Picture, std::string& Reason);

// What --record writes, and the views it records.
struct TOptionRecording {
  std::string Folder;  // a folder, or a film's file (VideoFormatOf)
  int Frames = 1;
  int FramesPerSecond = 100;  // a film's, and the spin's time a frame
  // When set, the view of frame k (a turntable's, a path's); otherwise the
  // spin as the timers move it.
  std::function<TOstrelView(int Frame)> Views;
};

// --record: Recording.Frames frames into its folder or film, frame by frame
// on the stepped clock. False, with Reason (in the viewer's language), as
// RecordSpin gives it.
bool WriteRecordOption(TOstrel& Viewer, const TOptionRecording& Recording, const TOptionPicture& Picture,
                       std::string& Reason);
