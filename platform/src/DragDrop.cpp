// Files dropped on a window, through SDL.
//
// Produces: WM_DROPFILES, one for each SDL_DROPFILE (the path in the drop,
// valid while the message is handled). Does not produce: drops of text
// (SDL_DROPTEXT), nor a message for the start and end of a drop.
#include <SDL.h>

#include "Backend.h"
#include "ShellApi.h"

struct HDROP__ {
  const char* Path = nullptr;
  HDROP__* Outer = nullptr;  // the drop being handled when this one came
};

namespace {
// The drops being handled, innermost first: only these are valid handles.
// A wParam that is not one (a message sent by hand) holds no files.
HDROP__* gLiveDrops = nullptr;

bool Live(HDROP hDrop) {
  for (HDROP__* drop = gLiveDrops; drop; drop = drop->Outer)
    if (drop == hDrop) return true;
  return false;
}
}  // namespace

UINT DragQueryFileCount(HDROP hDrop) { return hDrop && Live(hDrop) && hDrop->Path ? 1 : 0; }

std::string DragQueryFile(HDROP hDrop, UINT iFile) {
  return iFile < DragQueryFileCount(hDrop) ? std::string(hDrop->Path) : std::string();
}

namespace backend {

void DispatchDrop(HWND window, const char* path) {
  HDROP__ drop{path, gLiveDrops};
  gLiveDrops = &drop;
  struct TRestore {
    HDROP__* Outer;
    ~TRestore() { gLiveDrops = Outer; }
  } restore{drop.Outer};
  window->Form->Perform(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
}

}  // namespace backend
