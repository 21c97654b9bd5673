// The key help: the mouse, the framework's keys (form/OstrelKeys.h) and the
// keys a viewer describes, in Polish; ? (Shift+/) shows and hides it over
// the view.
#include "Ostrel.h"
#include "form/OstrelKeys.h"
#include "overlay/OstrelOverlayState.h"

std::vector<TKeyHelpLine> TOstrel::KeyHelp() const {
  std::vector<TKeyHelpLine> lines;
  if (FObslugaMyszy) {
    lines.push_back({"Mysz", ""});
    lines.push_back({"Lewy przycisk i ruch", "obrót sceny"});
    lines.push_back({"Prawy przycisk i ruch", "przesunięcie sceny"});
    lines.push_back(
        {"Kółko", ZoomToCursor ? "przybliżenie i oddalenie ku punktowi pod wskaźnikiem" : "przybliżenie i oddalenie"});
    if (FSwobodneObroty) lines.push_back({"Puszczenie w ruchu", "swobodne obroty; klik je zatrzymuje"});
    lines.push_back({"Shift+klik", "wskazanie punktu sceny"});
    if (PivotOnDoubleClick) lines.push_back({"Podwójny klik", "środek obrotu w punkcie; na tle: cała scena"});
  }
  for (const TFrameworkKeyGroup& group : FrameworkKeyGroups()) {
    if (group.Group == TKeyGroup::View && !ViewKeys) continue;
    lines.push_back({group.Help, ""});
    for (const TFrameworkKey& key : FrameworkKeys())
      if (key.Group == group.Group) lines.push_back({KeyName(key), key.Help});
  }
  if (!FDescribedKeys.empty()) {
    lines.push_back({"Klawisze programu", ""});
    for (const auto& k : FDescribedKeys) lines.push_back({KeyName(k.Key, k.Shift), k.Text});
  }
  return lines;
}

bool TOstrel::KeyHelpShown() const { return FOverlayState && FOverlayState->KeyHelpShown; }

void TOstrel::ShowKeyHelp(bool Value) {
  if (KeyHelpShown() == Value) return;
  OverlayState().KeyHelpShown = Value;
  RenderFrame();
}
