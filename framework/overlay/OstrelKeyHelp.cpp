// The key help: the mouse, the framework's keys (form/OstrelKeys.h) and the
// keys a viewer describes, in the viewer's language; ? (Shift+/) shows and hides it over
// the view.
#include "Ostrel.h"
#include "form/OstrelKeys.h"
#include "form/OstrelWords.h"
#include "overlay/OstrelOverlayState.h"

// Builds the key help as a flat list in which an entry with an empty Action is a section heading,
// the mark AddKeyHelp uses to colour headings and to split columns. The list is made anew from the
// viewer's current settings whenever DrawInterfaceOverlay draws the panel, while ShowKeyHelp only
// flips the flag that pass reads.
std::vector<TKeyHelpLine> TOstrel::KeyHelp() const {
  std::vector<TKeyHelpLine> lines;
  if (FObslugaMyszy) {
    lines.push_back({Lang("Mysz", "Mouse"), ""});
    lines.push_back({Lang("Lewy przycisk i ruch", "Left button and move"), Lang("obrót sceny", "turns the scene")});
    lines.push_back(
        {Lang("Prawy przycisk i ruch", "Right button and move"), Lang("przesunięcie sceny", "pans the scene")});
    lines.push_back({Lang("Kółko", "Wheel"), ZoomToCursor
                                                 ? Lang("przybliżenie i oddalenie ku punktowi pod wskaźnikiem",
                                                        "nearer and farther, towards the point under the pointer")
                                                 : Lang("przybliżenie i oddalenie", "nearer and farther")});
    if (FSwobodneObroty)
      lines.push_back({Lang("Puszczenie w ruchu", "Release while moving"),
                       Lang("swobodne obroty; klik je zatrzymuje", "free rotation; a click stops it")});
    if (PickOnShiftClick || OnPick)
      lines.push_back({Lang("Shift+klik", "Shift+click"), Lang("wskazanie punktu sceny", "points at the scene")});
    if (PivotOnDoubleClick)
      lines.push_back(
          {Lang("Podwójny klik", "Double click"), Lang("środek obrotu w punkcie; na tle: cała scena",
                                                       "turns about that point; on the background: the whole scene")});
  }
  for (const TFrameworkKeyGroup& group : FrameworkKeyGroups()) {
    // Window keys are listed even with ViewKeys off; other groups then lose their heading too.
    if (group.Group != TKeyGroup::Window && !ViewKeys) continue;
    lines.push_back({Lang(group.Help, group.HelpEnglish), ""});
    for (const TFrameworkKey& key : FrameworkKeys())
      if (key.Group == group.Group) lines.push_back({KeyName(key), Lang(key.Help, key.HelpEnglish)});
  }
  if (!FDescribedKeys.empty()) {
    lines.push_back({Lang("Klawisze programu", "Program keys"), ""});
    // An entry whose Text is empty would be drawn as a heading.
    for (const auto& k : FDescribedKeys) lines.push_back({KeyName(k.Key, k.Shift), k.Text});
  }
  return lines;
}

// Asks the pointer, not OverlayState(), which would create the state; no state yet means not
// shown.
bool TOstrel::KeyHelpShown() const { return FOverlayState && FOverlayState->KeyHelpShown; }

void TOstrel::ShowKeyHelp(bool Value) {
  // Hiding help that was never shown thus neither creates the overlay state nor draws a frame.
  if (KeyHelpShown() == Value) return;
  OverlayState().KeyHelpShown = Value;
  // Comes after the flag is set, since DrawInterfaceOverlay reads it.
  RenderFrame();
}
