#include "pictures/PicturesFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr std::string_view kKey = "XDG_PICTURES_DIR=";

// A value as the shell would read it without expansions: double or single
// quotes removed, a backslash in double quotes taking the next byte as it
// is; an unquoted blank ends it. A '#' starts a comment only at the start
// of a word, never inside this one.
std::string Unquoted(std::string_view value) {
  std::string out;
  char quote = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (quote == 0 && (c == '"' || c == '\'')) {
      quote = c;
    } else if (quote != 0 && c == quote) {
      quote = 0;
    } else if (quote != '\'' && c == '\\' && i + 1 < value.size()) {
      out += value[++i];
    } else if (quote == 0 && (c == ' ' || c == '\t' || c == '\r')) {
      break;  // the end of the assignment
    } else {
      out += c;
    }
  }
  return out;
}

// mkdir -p: every missing folder on the way made; true when Path is a folder.
bool MakeFolders(const std::string& Path) {
  for (std::size_t slash = Path.find('/', 1);; slash = Path.find('/', slash + 1)) {
    const std::string part = Path.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  return stat(Path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string PicturesFolderFromUserDirs(std::string_view Home, std::string_view UserDirs) {
  std::string found;
  std::size_t start = 0;
  while (start <= UserDirs.size()) {
    std::size_t end = UserDirs.find('\n', start);
    if (end == std::string_view::npos) end = UserDirs.size();
    std::string_view line = UserDirs.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.substr(0, kKey.size()) != kKey) continue;
    const std::string value = Unquoted(line.substr(kKey.size()));
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
      found = std::string(Home) + value.substr(5);
    else if (!value.empty() && value.front() == '/')
      found = value;
    else
      found.clear();  // not a path xdg-user-dirs writes: the home folder
  }
  if (found.empty()) return std::string(Home);
  while (found.size() > 1 && found.back() == '/') found.pop_back();
  return found;
}

std::string PicturesFolder() {
  const std::string home = Environment("HOME");
  // A relative home would put the pictures wherever the program runs.
  if (home.empty() || home.front() != '/') return "";
  std::string config = Environment("XDG_CONFIG_HOME");
  // Only an absolute path counts, as the base directory rules say.
  if (config.empty() || config.front() != '/') config = home + "/.config";
  std::ifstream file(config + "/user-dirs.dirs");
  std::ostringstream text;
  if (file) text << file.rdbuf();
  const std::string folder = PicturesFolderFromUserDirs(home, text.str());
  if (folder != home && MakeFolders(folder)) return folder;
  return home;
}
