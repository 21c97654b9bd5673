/*
 * Decides where snapshots go and what they are called, words PNG errors in Polish, and reads a
 * saved view back from a picture. The folder comes from the user's user-dirs.dirs file, parsed
 * line by line and unquoted, and is made when missing; whatever goes wrong on that way falls back
 * to the home folder. Without HOME the result is empty, which callers must check for.
 */
#include "OstrelSnapshot.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The equals sign is part of the key, so a longer name that merely begins the same does not match.
constexpr std::string_view kKey = "XDG_PICTURES_DIR=";

// A value as the shell would read it without expansions: double or single
// quotes removed, a backslash in double quotes taking the next byte as it is.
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
      // Takes the byte after the backslash, so an escaped quote does not close the string. A
      // backslash that ends the value has nothing to take and is kept as a plain byte.
      out += value[++i];
    } else if (quote == 0 && (c == ' ' || c == '\t' || c == '\r' || c == '#')) {
      break;  // the end of the assignment
    } else {
      out += c;
    }
  }
  return out;
}

// mkdir -p: every missing folder on the way made; true when Path is a folder.
bool MakeFolders(const std::string& Path) {
  // The search starts at 1 to step over a leading slash: "/a/b" makes "/a", then the whole path
  // once no slash is left.
  for (std::size_t slash = Path.find('/', 1);; slash = Path.find('/', slash + 1)) {
    const std::string part = Path.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  // EEXIST above is also what mkdir gives for a plain file of that name, so the end result is
  // checked here.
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
  // A last line without a newline is read too: its end becomes the size, and start then passes it
  // and ends the loop.
  while (start <= UserDirs.size()) {
    std::size_t end = UserDirs.find('\n', start);
    if (end == std::string_view::npos) end = UserDirs.size();
    std::string_view line = UserDirs.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // Lines that do match overwrite found, so the last assignment in the file wins.
    if (line.substr(0, kKey.size()) != kKey) continue;
    const std::string value = Unquoted(line.substr(kKey.size()));
    // The five bytes of "$HOME" are replaced by Home: with "/h", "$HOME/Obrazy" becomes
    // "/h/Obrazy". "$HOMEX" fits neither test and is not expanded.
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
  if (home.empty()) return "";
  std::string config = Environment("XDG_CONFIG_HOME");
  // Only an absolute path counts, as the base directory rules say.
  if (config.empty() || config.front() != '/') config = home + "/.config";
  std::ifstream file(config + "/user-dirs.dirs");
  std::ostringstream text;
  // A file that cannot be opened leaves the text empty, which the parser answers with the home
  // folder.
  if (file) text << file.rdbuf();
  const std::string folder = PicturesFolderFromUserDirs(home, text.str());
  if (folder != home && MakeFolders(folder)) return folder;
  return home;
}

std::string SnapshotFileName(std::string_view Program, const std::tm& Time, int Attempt) {
  char stamp[80];  // room for any int in every field
  // tm_year counts from 1900 and tm_mon from 0, hence the additions.
  std::snprintf(stamp, sizeof stamp, "-%04d-%02d-%02d-%02d%02d%02d", Time.tm_year + 1900, Time.tm_mon + 1, Time.tm_mday,
                Time.tm_hour, Time.tm_min, Time.tm_sec);
  std::string name = std::string(Program) + stamp;
  // The stamp is no finer than a second, so callers raise Attempt until a name is free.
  if (Attempt > 1) name += "-" + std::to_string(Attempt);
  return name + ".png";
}

std::string PngErrorText(TPngError Error, const std::string& Detail) {
  const std::string detail = Detail.empty() ? "" : " (" + Detail + ")";
  switch (Error) {
    case TPngError::None: return "";
    case TPngError::CannotOpen: return "Nie można otworzyć pliku" + detail;
    case TPngError::NotPng: return "To nie jest plik PNG";
    case TPngError::Truncated: return "Plik PNG jest niepełny";
    case TPngError::Corrupt: return "Plik PNG jest uszkodzony" + detail;
    case TPngError::TooLarge: return "Obraz PNG jest za duży";
    case TPngError::CannotWrite: return "Nie można zapisać pliku" + detail;
    case TPngError::Exists: return "Plik już istnieje";
  }
  // Reached just for a value outside the cases above.
  return "Nieznany błąd pliku PNG" + detail;
}

bool ReadSnapshotView(const std::string& Path, TOstrelView& View, std::string& Reason) {
  const TPngReadResult png = ReadPngFile(Path);
  if (!png.Ok()) {
    Reason = PngErrorText(png.Error, png.Detail);
    return false;
  }
  // A valid PNG without this text chunk, such as a picture from another program, is refused with
  // its own reason.
  const std::string* text = FindPngText(png, kSnapshotViewChunk);
  if (!text) {
    Reason = "Plik nie zawiera widoku";
    return false;
  }
  return TOstrelView::FromText(*text, View, Reason);
}
