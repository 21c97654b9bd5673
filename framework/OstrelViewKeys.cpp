// The view keys and drops, while ViewKeys is on: Ctrl+S a snapshot to the
// pictures folder (Ctrl+Shift+S a big one), Ctrl+R a recording started or
// stopped, Ctrl+C the view's text to the clipboard, Ctrl+V the clipboard's
// view, Home the start view, Shift+Home the whole scene, and a dropped
// snapshot's view.
#include <string>

#include "Clipbrd.h"
#include "Ostrel.h"
#include "OstrelCameraPath.h"
#include "OstrelWords.h"
#include "SnapshotView.h"

void TOstrel::ViewKey(WPARAM key, LPARAM flags) {
  if (PathKey(key, flags)) return;
  const LPARAM modifiers = flags & (KF_SHIFT | KF_CONTROL | KF_ALTDOWN);
  if (modifiers == 0 && key == VK_HOME) {
    ResetView();
    return;
  }
  if (modifiers == KF_SHIFT && key == VK_HOME) {
    FrameSceneKey();
    return;
  }
  if (modifiers == (KF_CONTROL | KF_SHIFT) && key == 'S') {
    if (!(flags & KF_REPEAT)) BigSnapshotToPicturesFolder();
    return;
  }
  if (modifiers != KF_CONTROL) return;
  switch (key) {
    case 'S':
      // One picture a press: a held key's repeats take none.
      if (!(flags & KF_REPEAT)) SnapshotToPicturesFolder();
      break;
    case 'C':
      if (!Clipboard()->SetAsText(View().ToText()))
        ShowNotice(Lang("Nie udało się skopiować widoku do schowka", "Could not copy the view to the clipboard"));
      break;
    case 'V': PasteView(); break;
    case 'R':
      if (!(flags & KF_REPEAT)) ToggleRecording();
      break;
    default: break;
  }
}

void TOstrel::PasteView() {
  const std::string text = Clipboard()->AsText();
  if (LooksLikeCameraPath(text)) {
    LoadCameraPathText(text);
    return;
  }
  TOstrelView view;
  std::string reason;
  if (TOstrelView::FromText(text, view, reason)) {
    // An earlier notice (a paste refused a moment ago) is out of date.
    DropNotice();
    ApplyView(view);
  } else {
    ShowNotice(Lang("Schowek nie zawiera widoku: ", "The clipboard holds no view: ") + reason);
  }
}

void TOstrel::DropFile(const std::string& Path) {
  if (Path.empty()) return;  // a drop with no file in it
  if (DropCameraPath(Path)) return;
  TOstrelView view;
  std::string reason;
  if (ReadSnapshotView(Path, view, reason)) {
    DropNotice();
    ApplyView(view);
  } else {
    ShowNotice(reason + ": " + Path);
  }
}
