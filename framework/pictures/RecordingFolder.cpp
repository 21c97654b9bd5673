/*
 * Tells from the name whether the target is a film or a folder, then looks at the disk without
 * changing it. An empty string accepts the target; anything else is the reason for the refusal.
 */
#include "pictures/RecordingFolder.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "form/OstrelWords.h"
#include "pictures/OstrelVideo.h"

std::string RecordingFolderError(const std::string& Folder) {
  std::error_code error;
  TVideoFormat format{};
  if (VideoFormatOf(Folder, format)) {
    if (!VideoFilesBuiltIn())
      return Lang("Ten program nie zapisuje filmów (zbudowany bez bibliotek FFmpeg)",
                  "This program writes no films (it was built without FFmpeg's libraries)");
    // lstat does not follow links, so even a dangling link of that name counts as existing.
    struct stat st {};
    if (lstat(Folder.c_str(), &st) == 0) return Lang("Plik już istnieje", "The file exists already");
    return "";
  }
  const auto status = std::filesystem::status(Folder, error);
  // Tested before the error, since status() may set one for a missing path too.
  if (status.type() == std::filesystem::file_type::not_found) return "";
  if (error) return Lang("Nie można sprawdzić folderu (", "Cannot look at the folder (") + error.message() + ")";
  if (status.type() != std::filesystem::file_type::directory) return Lang("To nie jest folder", "Not a folder");
  if (!std::filesystem::is_empty(Folder, error) || error)
    return Lang("Folder nie jest pusty", "The folder is not empty");
  return "";
}
