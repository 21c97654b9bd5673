/*
 * Formats a calendar time into a file name, adding a number from the second attempt on so that
 * snapshots of the same second differ.
 */
#include "pictures/SnapshotName.h"

#include <cstdio>

std::string SnapshotFileName(std::string_view Program, const std::tm& Time, int Attempt) {
  char stamp[80];  // room for any int in every field
  std::snprintf(stamp, sizeof stamp, "-%04d-%02d-%02d-%02d%02d%02d", Time.tm_year + 1900, Time.tm_mon + 1, Time.tm_mday,
                Time.tm_hour, Time.tm_min, Time.tm_sec);
  std::string name = std::string(Program) + stamp;
  if (Attempt > 1) name += "-" + std::to_string(Attempt);
  return name + ".png";
}
