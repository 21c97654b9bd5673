// The view's text through the clipboard (Ctrl+C, Ctrl+V) and a dropped
// snapshot's view (a camera path's text or file goes to the path), while ViewKeys is on; the keys themselves are in the
// framework's key table (form/OstrelKeys.h).
#include <string>

#include "Clipbrd.h"
#include "Ostrel.h"
#include "OstrelCameraPath.h"
#include "form/OstrelWords.h"
#include "pictures/SnapshotView.h"

void TOstrel::CopyView() {
  if (!Clipboard()->SetAsText(View().ToText()))
    ShowCaptionNotice(Lang("Nie udało się skopiować widoku do schowka", "Could not copy the view to the clipboard"));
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
    ShowCaptionNotice(Lang("Schowek nie zawiera widoku: ", "The clipboard holds no view: ") + reason);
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
    ShowCaptionNotice(reason + ": " + Path);
  }
}
