// The key help: the mouse, the framework's keys and the keys a viewer
// describes, in the viewer's language; ? (Shift+/) shows and hides it over the view.
#include <algorithm>

#include "Ostrel.h"
#include "OstrelOverlayState.h"
#include "OstrelWords.h"

namespace {

// Names the key alone, modifiers left out. Ranges are tested before the single codes, and a code
// that neither covers still gets a name, so the result is not empty.
std::string BareKeyName(WORD key) {
  // The virtual-key codes of letters and digits equal their ASCII codes, so the cast gives the
  // character itself: 0x53 becomes "S".
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
  // Twelve codes from VK_F1: VK_F1 + 11 gives "F12", while F13 and above fall through to the
  // numbered default.
  if (key >= VK_F1 && key < VK_F1 + 12) return "F" + std::to_string(key - VK_F1 + 1);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return "Num " + std::to_string(key - VK_NUMPAD0);
  switch (key) {
    case VK_BACK: return "Backspace";
    case VK_TAB: return "Tab";
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Escape";
    case VK_SPACE: return Lang("Spacja", "Space");
    case VK_PRIOR: return "Page Up";
    case VK_NEXT: return "Page Down";
    case VK_END: return "End";
    case VK_HOME: return "Home";
    case VK_LEFT: return "←";
    case VK_UP: return "↑";
    case VK_RIGHT: return "→";
    case VK_DOWN: return "↓";
    case VK_INSERT: return "Insert";
    case VK_DELETE: return "Delete";
    case VK_MULTIPLY: return "Num *";
    case VK_ADD: return "Num +";
    case VK_SUBTRACT: return "Num -";
    case VK_DECIMAL: return "Num ,";
    case VK_DIVIDE: return "Num /";
    case VK_OEM_1: return ";";
    // The unshifted character of the key, since KeyName puts the modifiers in front: the plus sign
    // typed with Shift reads "Shift+=".
    case VK_OEM_PLUS: return "=";
    case VK_OEM_COMMA: return ",";
    case VK_OEM_MINUS: return "-";
    case VK_OEM_PERIOD: return ".";
    case VK_OEM_2: return "/";
    case VK_OEM_3: return "`";
    case VK_OEM_4: return "[";
    case VK_OEM_5: return "\\";
    case VK_OEM_6: return "]";
    case VK_OEM_7: return "'";
    default: return Lang("klawisz ", "key ") + std::to_string(key);
  }
}

// Shift must be the one modifier held: Ctrl+Shift+/ leaves KF_CONTROL in the masked value and
// fails the comparison. KF_REPEAT is outside the mask, so the repeats of a held key match too.
bool IsHelpKey(WPARAM key, LPARAM flags) {
  return key == VK_OEM_2 && (flags & (KF_SHIFT | KF_CONTROL | KF_ALTDOWN)) == KF_SHIFT;
}

}  // namespace

// Modifiers come in a fixed order whatever order the set was built in: 'S' with ssShift and ssCtrl
// gives "Ctrl+Shift+S", the form KeyHelp writes by hand for its own keys.
std::string KeyName(WORD Key, TShiftState Shift) {
  using enum TShiftStateItem;
  // Shift alone gives "?"; with Ctrl added the set differs and the name is "Ctrl+Shift+/".
  if (Key == VK_OEM_2 && Shift == TShiftState{ssShift}) return "?";
  std::string name;
  if (Shift.Contains(ssCtrl)) name += "Ctrl+";
  if (Shift.Contains(ssAlt)) name += "Alt+";
  if (Shift.Contains(ssShift)) name += "Shift+";
  return name + BareKeyName(Key);
}

// Adds, rewords or removes one line of the program's keys. A key and its modifiers identify a
// line, so 'S' and Ctrl+'S' are described separately.
void TOstrel::DescribeKey(WORD Key, TShiftState Shift, std::string_view Utf8) {
  using enum TShiftStateItem;
  // Keeps just the three modifiers that KeyName can show; anything else in the set would make
  // equal combinations compare as different.
  TShiftState modifiers;
  for (const TShiftStateItem item : {ssShift, ssCtrl, ssAlt})
    if (Shift.Contains(item)) modifiers << item;
  auto& keys = OverlayState().Keys;
  auto same =
      std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.Key == Key && k.Shift == modifiers; });
  // Empty text removes the description, and does nothing for a combination that has none.
  if (Utf8.empty()) {
    if (same != keys.end()) keys.erase(same);
  } else if (same != keys.end()) {
    // Rewording in place keeps the line's position in the help.
    same->Text = Utf8;
  } else {
    keys.push_back({Key, modifiers, std::string(Utf8)});
  }
  if (KeyHelpShown()) RenderFrame();
}

// Built anew from the current settings on each call. A line whose second text is empty is a
// section's heading.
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
    // Either one is enough for the line: the built-in picking or a handler in OnPick.
    if (PickOnShiftClick || OnPick)
      lines.push_back({Lang("Shift+klik", "Shift+click"), Lang("wskazanie punktu sceny", "points at the scene")});
    if (PivotOnDoubleClick)
      lines.push_back(
          {Lang("Podwójny klik", "Double click"), Lang("środek obrotu w punkcie; na tle: cała scena",
                                                       "turns about that point; on the background: the whole scene")});
  }
  lines.push_back({Lang("Klawisze okna", "Window keys"), ""});
  lines.push_back({"Enter", Lang("maksymalizacja i przywrócenie okna", "maximises or restores the window")});
  lines.push_back({"Escape", Lang("zamknięcie okna", "closes the window")});
  lines.push_back({"F1", Lang("o programie", "about the program")});
  lines.push_back({"?", Lang("ta pomoc: pokazanie i ukrycie", "this help: shows and hides it")});
  if (ViewKeys) {
    lines.push_back({Lang("Klawisze widoku", "View keys"), ""});
    lines.push_back({"Ctrl+S", Lang("zdjęcie do folderu obrazów", "snapshot to the pictures folder")});
    lines.push_back({"Ctrl+Shift+S", Lang("duże zdjęcie", "large snapshot")});
    lines.push_back({"Ctrl+R", Lang("nagrywanie: początek i koniec", "recording: starts and stops")});
    lines.push_back({"Ctrl+C", Lang("widok do schowka", "the view to the clipboard")});
    lines.push_back({"Ctrl+V", Lang("widok ze schowka", "the view from the clipboard")});
    lines.push_back({"Home", Lang("widok początkowy", "the start view")});
    lines.push_back({"Shift+Home", Lang("cała scena w widoku", "the whole scene in view")});
    lines.push_back({Lang("Upuszczenie zdjęcia", "Dropped snapshot"), Lang("jego widok", "its view")});
  }
  // The state may still be null here, and with no keys described the heading is left out as well.
  if (FOverlayState && !FOverlayState->Keys.empty()) {
    lines.push_back({Lang("Klawisze programu", "Program keys"), ""});
    for (const auto& k : FOverlayState->Keys) lines.push_back({KeyName(k.Key, k.Shift), k.Text});
  }
  return lines;
}

// A null state counts as hidden.
bool TOstrel::KeyHelpShown() const { return FOverlayState && FOverlayState->KeyHelpShown; }

void TOstrel::ShowKeyHelp(bool Value) {
  // Without a change no frame is drawn.
  if (KeyHelpShown() == Value) return;
  OverlayState().KeyHelpShown = Value;
  RenderFrame();
}

// Returns true when the key was the help's, including a repeat that changes nothing.
bool TOstrel::OverlayKey(WPARAM key, LPARAM flags) {
  if (!IsHelpKey(key, flags)) return false;
  // Toggles on the first press only; otherwise holding the key down would make the help flicker.
  if (!(flags & KF_REPEAT)) ShowKeyHelp(!KeyHelpShown());
  return true;
}
