#include "pictures/RecordingFolder.h"

#include <filesystem>
#include <system_error>

std::string RecordingFolderError(const std::string& Folder) {
  std::error_code error;
  const auto status = std::filesystem::status(Folder, error);
  if (status.type() == std::filesystem::file_type::not_found) return "";
  if (error) return "Nie można sprawdzić folderu (" + error.message() + ")";
  if (status.type() != std::filesystem::file_type::directory) return "To nie jest folder";
  if (!std::filesystem::is_empty(Folder, error) || error) return "Folder nie jest pusty";
  return "";
}
