// What the suites of views, view keys and snapshots share: a form with a
// scene every change of the camera shows, keys pressed through SDL's real
// event queue, temporary folders and environment variables for a test.
#pragma once

#include <GL/gl.h>
#include <SDL.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend.h"
#include "LoopSupport.h"
#include "OstrelTestForm.h"

// Three flat-coloured quads off the axes, unlit: a turn, a pan or a step of
// the camera moves them on screen.
inline void ViewScene() {
  glDisable(GL_LIGHTING);
  glBegin(GL_QUADS);
  glColor3ub(255, 0, 0);
  glVertex3f(0.2f, 0.1f, 0), glVertex3f(1.5f, 0.1f, 0), glVertex3f(1.5f, 1.2f, 0), glVertex3f(0.2f, 1.2f, 0);
  glColor3ub(0, 255, 0);
  glVertex3f(-1.4f, -1, 0.5f), glVertex3f(-0.3f, -1, 0.5f), glVertex3f(-0.3f, 0.4f, -0.5f),
      glVertex3f(-1.4f, 0.4f, -0.5f);
  glColor3ub(60, 90, 255);
  glVertex3f(0, -1.5f, -1), glVertex3f(0, -0.3f, -1), glVertex3f(0, -0.3f, 0.8f), glVertex3f(0, -1.5f, 0.8f);
  glEnd();
  glEnable(GL_LIGHTING);
}

// The test form with that scene and a log of the keys its own handler got.
class TViewForm : public TTestForm {
 public:
  using TTestForm::TTestForm;
  void Create() override {
    TTestForm::Create();
    Scene = ViewScene;
    KeyPreview = true;
    OnKeyDown = [this](TObject*, WORD& Key, TShiftState) { OwnKeys.push_back(Key); };
  }
  Uint32 WindowId() { return SDL_GetWindowID(Handle()->Window); }
  std::vector<WORD> OwnKeys;
};

// The loop run until nothing is pending.
inline void Drain() {
  for (int round = 0; round < 3; ++round) Application->ProcessMessages();
}

// A key pressed and released with the modifiers held, through SDL's queue.
inline void Press(Uint32 windowId, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
  SDL_Event down = KeyEvent(windowId, sym, scancode, SDL_KEYDOWN, mod);
  SDL_Event up = KeyEvent(windowId, sym, scancode, SDL_KEYUP, mod);
  SDL_PushEvent(&down);
  SDL_PushEvent(&up);
  Drain();
}

// A file dropped on the window, as SDL makes it.
inline void Drop(Uint32 windowId, const std::string& path) {
  SDL_Event e{};
  e.drop.type = SDL_DROPFILE;
  e.drop.windowID = windowId;
  e.drop.file = SDL_strdup(path.c_str());
  SDL_PushEvent(&e);
  Drain();
}

// A left drag and a right drag, released: a changed, committed camera.
template <class Form>
void Drag(Form& form, int dx, int dy) {
  form.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
  form.Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20 + dx, 20 + dy));
  form.Perform(WM_LBUTTONUP, 0, MAKELPARAM(20 + dx, 20 + dy));
  form.Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
  form.Perform(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(20 + dy, 20 - dx));
  form.Perform(WM_RBUTTONUP, 0, MAKELPARAM(20 + dy, 20 - dx));
}

// A folder of the test's own, removed with everything in it at the end.
class TTempFolder {
 public:
  TTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/ostrel-view-test-XXXXXX";
    if (mkdtemp(path.data())) Path = path;
  }
  ~TTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  std::string Path;
};

// An environment variable set (or, with no value, unset) for the scope.
class TEnvironment {
 public:
  TEnvironment(const char* name, std::optional<std::string> value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~TEnvironment() {
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }
  TEnvironment(const TEnvironment&) = delete;
  TEnvironment& operator=(const TEnvironment&) = delete;

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

// The names of the files in a folder, sorted.
inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Mounts a small tmpfs at the folder and fills it until no byte more fits;
// false when that cannot be done (it needs root).
inline bool MountFullDisk(const std::string& where) {
  if (geteuid() != 0 || mount("tmpfs", where.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
  std::ofstream filler(where + "/filler", std::ios::binary);
  const std::string block(4096, 'x');
  for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), std::streamsize(block.size()));
  filler.close();
  return true;
}

inline void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
