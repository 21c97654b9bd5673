// A viewer's camera path: key views added (Ctrl+K) or set from code, played
// back (Ctrl+P, in a loop Ctrl+Shift+P) on a timer at the spin's step, and
// kept as text (Ctrl+Shift+C copies it; Ctrl+V of such a text or a dropped
// file of one loads it). The keys themselves are in the framework's key
// table (form/OstrelKeys.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>

#include "Clipbrd.h"
#include "Ostrel.h"
#include "OstrelCameraPath.h"
#include "form/OstrelWords.h"
#include "views/OstrelPathState.h"

namespace {

// "1 widok", "3 widoki", "12 widoków"; "1 view", "3 views".
std::string ViewsText(std::size_t count) {
  if (LangIsEnglish()) return std::to_string(count) + (count == 1 ? " view" : " views");
  const std::size_t tens = count % 100, ones = count % 10;
  const char* word = count == 1                                                ? "widok"
                     : (ones >= 2 && ones <= 4 && !(tens >= 12 && tens <= 14)) ? "widoki"
                                                                               : "widoków";
  return std::to_string(count) + " " + word;
}

// A file's first bytes, at most Most, when it is a regular file.
bool ReadSmallFile(const std::string& path, std::string& text, std::size_t most) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  text.clear();
  char buffer[4096];
  while (ok && text.size() < most) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) ok = false;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return ok;
}

constexpr std::string_view kPathMagic = "ostrel-path/";

}  // namespace

bool LooksLikeCameraPath(std::string_view Text) {
  std::size_t start = Text.find_first_not_of(" \t\r\n");
  return start != std::string_view::npos && Text.substr(start, kPathMagic.size()) == kPathMagic;
}

TOstrelPathState& TOstrel::PathState() {
  if (!FPathState) FPathState = std::make_unique<TOstrelPathState>();
  return *FPathState;
}

unsigned TOstrel::PathPlays() const { return FPathState ? FPathState->Plays : 0; }

bool TOstrel::EndPathOnInput(const TMessage& Message, unsigned PlaysBefore) {
  // A playback the viewer's own handler of this very press started goes on.
  if (!PlayingCameraPath() || PathPlays() != PlaysBefore) return false;
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // A modifier is half of a key still to come: Ctrl+P's Ctrl must not
      // end what its P stops.
      if (Message.WParam == VK_SHIFT || Message.WParam == VK_CONTROL || Message.WParam == VK_MENU) return false;
      StopCameraPath();
      return Message.WParam == 'P' && (Message.LParam & KF_CONTROL) && !(Message.LParam & KF_ALTDOWN);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: StopCameraPath(); return false;
    default: return false;
  }
}

TCameraPath TOstrel::CameraPath() const { return FPathState ? FPathState->Path : TCameraPath{}; }

void TOstrel::SetCameraPath(const TCameraPath& Path) {
  StopCameraPath();
  PathState().Path = Path;
}

void TOstrel::AddKeyView() {
  StopCameraPath();
  PathState().Path.Views.push_back(View());
}

bool TOstrel::PlayCameraPath(bool Loop) {
  StopCameraPath();
  TOstrelPathState& state = PathState();
  auto curve = std::make_unique<TCameraPathCurve>(state.Path, Loop);
  if (!curve->Moves() || !(state.Path.Seconds > 0)) return false;
  // The spin ends; the path's first view is shown at once.
  FRotationTimer->SetEnabled(false);
  FSpeedPhi = 0;
  FSpeedTheta = 0;
  ApplyView(curve->At(0));
  state.Curve = std::move(curve);
  state.Loop = Loop;
  state.Elapsed = 0;
  ++state.Plays;
  if (!FPathTimer) {
    FPathTimer = new TTimer(this);
    FPathTimer->SetEnabled(false);
    FPathTimer->SetInterval(FRotationTimer->Interval());
    FPathTimer->OnTimer = [this](TObject*) { PathTimerTick(); };
  }
  FPathTimer->SetEnabled(true);
  return true;
}

void TOstrel::StopCameraPath() {
  if (FPathTimer) FPathTimer->SetEnabled(false);
  if (FPathState) FPathState->Curve.reset();
}

bool TOstrel::PlayingCameraPath() const { return FPathState && FPathState->Curve; }

void TOstrel::PathTimerTick() {
  TOstrelPathState& state = PathState();
  if (!state.Curve) return;
  state.Elapsed += FPathTimer->Interval();
  double fraction = state.Elapsed / (state.Path.Seconds * 1000);
  const bool done = !state.Loop && fraction >= 1;
  if (state.Loop) fraction -= std::floor(fraction);
  const TOstrelView view = state.Curve->At(done ? 1 : fraction);
  if (done) StopCameraPath();
  ApplyView(view);
}

void TOstrel::AddKeyViewKey() {
  AddKeyView();
  ShowCaptionNotice(Lang("Widok dodany do ścieżki kamery: ", "View added to the camera path: ") +
                    ViewsText(PathState().Path.Views.size()));
}

void TOstrel::ClearPathKey() {
  SetCameraPath({});
  ShowCaptionNotice(Lang("Ścieżka kamery usunięta", "Camera path cleared"));
}

void TOstrel::PlayPathKey(bool Loop) {
  if (PlayingCameraPath()) {
    StopCameraPath();
    ShowCaptionNotice(Lang("Ścieżka kamery zatrzymana", "Camera path stopped"));
  } else if (PlayCameraPath(Loop)) {
    ShowCaptionNotice(Loop ? Lang("Ścieżka kamery w pętli", "Camera path playing in a loop")
                           : Lang("Ścieżka kamery odtwarzana", "Camera path playing"));
  } else {
    ShowCaptionNotice(Lang("Ścieżka kamery potrzebuje dwóch różnych widoków (Ctrl+K dodaje widok)",
                           "A camera path needs two different views (Ctrl+K adds the view)"));
  }
}

void TOstrel::CopyPathKey() {
  if (!Clipboard()->SetAsText(CameraPath().ToText()))
    ShowCaptionNotice(
        Lang("Nie udało się skopiować ścieżki kamery do schowka", "Could not copy the camera path to the clipboard"));
  else
    ShowCaptionNotice(Lang("Ścieżka kamery skopiowana: ", "Camera path copied: ") +
                      ViewsText(CameraPath().Views.size()));
}

bool TOstrel::LoadCameraPathText(const std::string& Text) {
  TCameraPath path;
  std::string reason;
  if (!TCameraPath::FromText(Text, path, &reason)) {
    ShowCaptionNotice(reason);
    return false;
  }
  DropNotice();
  SetCameraPath(path);
  ShowCaptionNotice(Lang("Ścieżka kamery wczytana: ", "Camera path loaded: ") + ViewsText(path.Views.size()));
  return true;
}

bool TOstrel::DropCameraPath(const std::string& Path) {
  constexpr std::size_t kMost = 4 << 20;  // a path of tens of thousands of views
  std::string text;
  if (!ReadSmallFile(Path, text, kMost) || !LooksLikeCameraPath(text)) return false;
  LoadCameraPathText(text);
  return true;
}
