/*
 * Maps key presses to viewer actions and turns the same rows into readable text. A lookup scans
 * the constexpr table from the top and hands back a row, whose function pointer leads through a
 * small static handler into the form. Naming goes the other way: a row's modifier flags become a
 * shift state, then a string such as "Ctrl+Shift+S", and the usage text joins those names with the
 * row descriptions, group by group, and wraps them. Table and headings are constant, so the lookup
 * and naming functions share no mutable state. Keys a program describes itself are kept apart, in
 * a list on the form, and are not consulted by the lookup here.
 */
#include "form/OstrelKeys.h"

#include <algorithm>
#include <array>

#include "Ostrel.h"
#include "form/OstrelWords.h"

// The handlers, which reach the form's private steps.
struct TOstrelKeyHandlers {
  // Each handler has the signature of TFrameworkKey::Act, so its address can stand directly in the
  // constexpr table below. A new key needs a function here and a row there.
  static void Maximise(TOstrel& Form) { Form.ToggleMaximized(); }
  static void Close(TOstrel& Form) { Form.Close(); }
  static void About(TOstrel& Form) { Form.ShowAboutBox(); }
  // Passes the opposite of the current state, so one key both shows and hides the help.
  static void KeyHelp(TOstrel& Form) { Form.ShowKeyHelp(!Form.KeyHelpShown()); }
  static void Snapshot(TOstrel& Form) { Form.SnapshotToPicturesFolder(); }
  static void BigSnapshot(TOstrel& Form) { Form.BigSnapshotToPicturesFolder(); }
  static void Recording(TOstrel& Form) { Form.ToggleRecording(); }
  static void CopyView(TOstrel& Form) { Form.CopyView(); }
  static void PasteView(TOstrel& Form) { Form.PasteView(); }
  static void StartView(TOstrel& Form) { Form.ResetView(); }
  static void FrameScene(TOstrel& Form) { Form.FrameSceneKey(); }
  static void Front(TOstrel& Form) { Form.ShowStandardView(TStandardView::Front); }
  static void Back(TOstrel& Form) { Form.ShowStandardView(TStandardView::Back); }
  static void Right(TOstrel& Form) { Form.ShowStandardView(TStandardView::Right); }
  static void Left(TOstrel& Form) { Form.ShowStandardView(TStandardView::Left); }
  static void Top(TOstrel& Form) { Form.ShowStandardView(TStandardView::Top); }
  static void Bottom(TOstrel& Form) { Form.ShowStandardView(TStandardView::Bottom); }
  static void Isometric(TOstrel& Form) { Form.ShowStandardView(TStandardView::Isometric); }
  static void Nearest(TOstrel& Form) { Form.SnapToNearestStandardView(); }
  // Negates the current projection, so repeated presses alternate between the two.
  static void Projection(TOstrel& Form) { Form.SetOrthographic(!Form.Orthographic()); }
  // The argument is the axis index: 0 for x, 1 for y, 2 for z, in step with the three table rows
  // that name these planes.
  static void PlaneX(TOstrel& Form) { Form.ToggleAxisSectionPlane(0); }
  static void PlaneY(TOstrel& Form) { Form.ToggleAxisSectionPlane(1); }
  static void PlaneZ(TOstrel& Form) { Form.ToggleAxisSectionPlane(2); }
  static void FlipPlane(TOstrel& Form) { Form.FlipActiveSectionPlane(); }
  static void HidePlanes(TOstrel& Form) {
    // With no planes there is nothing to hide, so the key leaves the shown state as it is. Without
    // this test a press on an empty list would flip the state unseen.
    if (!Form.SectionPlanes().empty()) Form.SetSectionPlanesShown(!Form.SectionPlanesShown());
  }
  static void AddKeyView(TOstrel& Form) { Form.AddKeyViewKey(); }
  static void ClearPath(TOstrel& Form) { Form.ClearPathKey(); }
  // The flag chooses looping: false here for Ctrl+P, true below for Ctrl+Shift+P.
  static void PlayPath(TOstrel& Form) { Form.PlayPathKey(false); }
  static void LoopPath(TOstrel& Form) { Form.PlayPathKey(true); }
  static void CopyPath(TOstrel& Form) { Form.CopyPathKey(); }
};

namespace {

using H = TOstrelKeyHandlers;
using enum TKeyGroup;

// clang-format off
constexpr std::array kKeys = {
  //            group   key        modifiers               any    repeat gesture (Polish, English)
  //            help in the key help (Polish, English)                                    usage (--help)                                        handler
  TFrameworkKey{Window, VK_RETURN, 0,                      true,  true,  nullptr, nullptr,
                "maksymalizacja i przywrócenie okna", "maximises or restores the window",  "maximise or restore",                                H::Maximise},
  TFrameworkKey{Window, VK_ESCAPE, 0,                      true,  true,  nullptr, nullptr,
                "zamknięcie okna", "closes the window",                                  "close",                                              H::Close},
  TFrameworkKey{Window, VK_F1,     0,                      true,  true,  nullptr, nullptr,
                "o programie", "about the program",                                      "about box",                                          H::About},
  TFrameworkKey{Window, VK_OEM_2,  KF_SHIFT,               false, false, nullptr, nullptr,
                "ta pomoc: pokazanie i ukrycie", "this help: shows and hides it",        "key help",                                           H::KeyHelp},
  TFrameworkKey{View,   'S',       KF_CONTROL,             false, false, nullptr, nullptr,
                "zdjęcie do folderu obrazów", "snapshot to the pictures folder",         "snapshot to the pictures folder",                    H::Snapshot},
  TFrameworkKey{View,   'S',       KF_CONTROL | KF_SHIFT,  false, false, nullptr, nullptr,
                "duże zdjęcie", "large snapshot",                                        "one of 4x the window's size",                        H::BigSnapshot},
  TFrameworkKey{View,   'R',       KF_CONTROL,             false, false, nullptr, nullptr,
                "nagrywanie: początek i koniec", "recording: starts and stops",          "start or stop recording the frames",                 H::Recording},
  TFrameworkKey{View,   'C',       KF_CONTROL,             false, true,  nullptr, nullptr,
                "widok do schowka", "the view to the clipboard",                         "copy the view",                                      H::CopyView},
  TFrameworkKey{View,   'V',       KF_CONTROL,             false, true,  nullptr, nullptr,
                "widok ze schowka", "the view from the clipboard",                       "paste a view",                                       H::PasteView},
  TFrameworkKey{View,   VK_HOME,   0,                      false, true,  nullptr, nullptr,
                "widok początkowy", "the start view",                                    "back to the start view",                             H::StartView},
  TFrameworkKey{View,   VK_HOME,   KF_SHIFT,               false, true,  nullptr, nullptr,
                "cała scena w widoku", "the whole scene in view",                        "frame the scene",                                    H::FrameScene},
  TFrameworkKey{View,   0,         0,                      false, false, "Upuszczenie zdjęcia", "Dropped snapshot",
                "jego widok", "its view",                                                "a snapshot dropped on the window restores its view", nullptr},
  // The digit row with Alt (by the key's place, so on any layout) and the
  // keypad alone; Ctrl turns to the other side.
  TFrameworkKey{StandardViews, '1', KF_ALTDOWN,            false, false, nullptr, nullptr,
                "widok z przodu", "front view",                                          "front",                                              H::Front, VK_NUMPAD0 + 1},
  TFrameworkKey{StandardViews, '1', KF_ALTDOWN | KF_CONTROL, false, false, nullptr, nullptr,
                "widok z tyłu", "back view",                                             "back",                                               H::Back, VK_NUMPAD0 + 1},
  TFrameworkKey{StandardViews, '3', KF_ALTDOWN,            false, false, nullptr, nullptr,
                "widok z prawej", "right view",                                          "right",                                              H::Right, VK_NUMPAD0 + 3},
  TFrameworkKey{StandardViews, '3', KF_ALTDOWN | KF_CONTROL, false, false, nullptr, nullptr,
                "widok z lewej", "left view",                                            "left",                                               H::Left, VK_NUMPAD0 + 3},
  TFrameworkKey{StandardViews, '7', KF_ALTDOWN,            false, false, nullptr, nullptr,
                "widok z góry", "top view",                                              "top",                                                H::Top, VK_NUMPAD0 + 7},
  TFrameworkKey{StandardViews, '7', KF_ALTDOWN | KF_CONTROL, false, false, nullptr, nullptr,
                "widok z dołu", "bottom view",                                           "bottom",                                             H::Bottom, VK_NUMPAD0 + 7},
  TFrameworkKey{StandardViews, '9', KF_ALTDOWN,            false, false, nullptr, nullptr,
                "widok izometryczny", "isometric view",                                  "isometric",                                          H::Isometric, VK_NUMPAD0 + 9},
  TFrameworkKey{StandardViews, '0', KF_ALTDOWN,            false, false, nullptr, nullptr,
                "najbliższy widok standardowy", "the nearest standard view",             "the nearest standard view",                          H::Nearest, VK_NUMPAD0},
  TFrameworkKey{StandardViews, '5', KF_ALTDOWN,            false, false, nullptr, nullptr,
                "rzut prostokątny albo perspektywa", "orthographic or perspective",      "orthographic or perspective projection",             H::Projection, VK_NUMPAD0 + 5},
  TFrameworkKey{Sections, 'X',     KF_ALTDOWN,             false, false, nullptr, nullptr,
                "płaszczyzna x przez środek obrotu: dodanie i usunięcie", "the x plane through the pivot: adds or removes it",
                "add or remove the x plane through the pivot",                                                                                   H::PlaneX},
  TFrameworkKey{Sections, 'Y',     KF_ALTDOWN,             false, false, nullptr, nullptr,
                "płaszczyzna y przez środek obrotu: dodanie i usunięcie", "the y plane through the pivot: adds or removes it",
                "the y plane",                                                                                                                   H::PlaneY},
  TFrameworkKey{Sections, 'Z',     KF_ALTDOWN,             false, false, nullptr, nullptr,
                "płaszczyzna z przez środek obrotu: dodanie i usunięcie", "the z plane through the pivot: adds or removes it",
                "the z plane",                                                                                                                   H::PlaneZ},
  TFrameworkKey{Sections, 'F',     KF_ALTDOWN,             false, false, nullptr, nullptr,
                "odwrócenie ostatniej płaszczyzny", "turns the last plane round",         "turn the last one round",                            H::FlipPlane},
  TFrameworkKey{Sections, 'H',     KF_ALTDOWN,             false, false, nullptr, nullptr,
                "płaszczyzny: ukrycie i pokazanie", "planes: hides or shows them",        "hide or show them",                                  H::HidePlanes},
  TFrameworkKey{Sections, 0,       0,                      false, false, "Ctrl+lewy przycisk i ruch", "Ctrl+left button and move",
                "przesunięcie najbliższej płaszczyzny", "moves the nearest plane",        "a Ctrl + left drag moves the nearest plane along its normal under the pointer", nullptr},
  TFrameworkKey{Path,   'K',       KF_CONTROL,             false, false, nullptr, nullptr,
                "widok na koniec ścieżki", "the view to the path's end",                 "add the view to the path",                           H::AddKeyView},
  TFrameworkKey{Path,   'K',       KF_CONTROL | KF_SHIFT,  false, false, nullptr, nullptr,
                "usunięcie ścieżki", "clears the path",                                  "clear it",                                           H::ClearPath},
  TFrameworkKey{Path,   'P',       KF_CONTROL,             false, false, nullptr, nullptr,
                "odtworzenie i zatrzymanie", "plays and stops it",                       "play or stop it",                                    H::PlayPath},
  TFrameworkKey{Path,   'P',       KF_CONTROL | KF_SHIFT,  false, false, nullptr, nullptr,
                "odtworzenie w pętli", "plays it in a loop",                             "play it in a loop",                                  H::LoopPath},
  TFrameworkKey{Path,   'C',       KF_CONTROL | KF_SHIFT,  false, false, nullptr, nullptr,
                "ścieżka do schowka", "the path to the clipboard",                       "copy it",                                            H::CopyPath},
  TFrameworkKey{Path,   0,         0,                      false, false, "Ctrl+V, upuszczenie pliku", "Ctrl+V, dropped file",
                "tekst ścieżki: nowa ścieżka", "a path's text: the new path",            "Ctrl+V of a path's text or a path file dropped on the window loads it", nullptr},
};
// clang-format on

constexpr std::array kGroups = {
    TFrameworkKeyGroup{Window, "Klawisze okna", "Window keys", "Window keys"},
    TFrameworkKeyGroup{View, "Klawisze widoku", "View keys", "View keys"},
    TFrameworkKeyGroup{StandardViews, "Widoki standardowe", "Standard views",
                       "Standard views (the digit row with Alt, or the keypad alone)"},
    TFrameworkKeyGroup{Sections, "Płaszczyzny przekroju", "Section planes", "Section planes"},
    TFrameworkKeyGroup{Path, "Ścieżka kamery", "Camera path", "Camera path keys"},
};

// The only flag bits that take part in matching. A key message's flags can carry other bits as
// well, such as the repeat state, and comparing them unmasked would make exact matches fail.
constexpr LPARAM kModifiers = KF_SHIFT | KF_CONTROL | KF_ALTDOWN;

// A name and a number: "F1", "Num 5". Built in place, as GCC 12 at -O3
// takes the const char* + string&& form for an overlapping copy (a false
// -Wrestrict).
std::string Numbered(const char* name, int number) {
  std::string text(name);
  text += std::to_string(number);
  return text;
}

// Names a key without its modifiers. Ranges are tested first, then single keys, and whatever is
// left gets a numbered name, so the result is never empty. Texts taken through Lang follow the
// language set at the moment of the call.
std::string BareKeyName(WORD key) {
  // Letter and digit key codes equal their ASCII characters, so the code itself is the name: 'S'
  // gives "S".
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
  // Covers F1 to F12. VK_F1 + 4 gives 4 + 1, hence "F5"; a higher function key falls through to
  // the numbered default.
  if (key >= VK_F1 && key < VK_F1 + 12) return Numbered("F", key - VK_F1 + 1);
  // The keypad digits are consecutive codes, so VK_NUMPAD0 + 7 gives "Num 7". The prefix keeps
  // them apart from the digit row.
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return Numbered("Num ", key - VK_NUMPAD0);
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
    case VK_OEM_PLUS: return "=";
    case VK_OEM_COMMA: return ",";
    case VK_OEM_MINUS: return "-";
    case VK_OEM_PERIOD: return ".";
    // The unshifted sign. KeyName turns this key with Shift alone into "?" before it gets here.
    case VK_OEM_2: return "/";
    case VK_OEM_3: return "`";
    case VK_OEM_4: return "[";
    case VK_OEM_5: return "\\";
    case VK_OEM_6: return "]";
    case VK_OEM_7: return "'";
    // A key without a name of its own is still told apart by its decimal code: code 200 reads "key
    // 200" in English.
    default: return Numbered(Lang("klawisz ", "key "), key);
  }
}

// Appends a paragraph, words wrapped at the usage's width, the lines after
// the first indented.
void AddWrapped(std::string& text, const std::string& paragraph) {
  // Counted in bytes, as std::string::size gives them, and without the newline.
  constexpr std::size_t kWidth = 79;
  // Index in text where the current line begins. The text may already hold earlier paragraphs, so
  // line lengths are measured from here and not from zero.
  std::size_t lineStart = text.size();
  std::size_t pos = 0;
  while (pos < paragraph.size()) {
    // Words are split at single spaces; the last one runs to the end of the paragraph.
    std::size_t end = paragraph.find(' ', pos);
    if (end == std::string::npos) end = paragraph.size();
    const std::string word = paragraph.substr(pos, end - pos);
    // True only before the paragraph's first word. After a wrap the two indent spaces already lie
    // past lineStart, so this stays false there.
    const bool first = text.size() == lineStart;
    // The 1 is the space before the word. On a line of 75 bytes a word of 3 makes 79 and fits,
    // while a word of 4 makes 80 and wraps. A word is never cut, so one longer than the width
    // overruns its line.
    if (!first && text.size() - lineStart + 1 + word.size() > kWidth) {
      text += "\n  ";
      // Steps back over the two indent spaces so that they count towards the new line's width. The
      // newline itself stays outside. The word then follows the indent with no further space.
      lineStart = text.size() - 2;
    } else if (!first) {
      text += ' ';
    }
    text += word;
    // Skips the space. After the last word this lands one past the end, which is why the loop
    // tests with less-than.
    pos = end + 1;
  }
  text += '\n';
}

}  // namespace

// The span views a constant with static lifetime, so callers may keep it and the row pointers for
// as long as the program runs.
std::span<const TFrameworkKey> FrameworkKeys() { return kKeys; }

// The first matching row wins, so order matters if two rows could take the same press. Key repeat
// is not looked at: a caller has to check OnRepeat on the row it gets. Rows with a key code all
// have a handler, so Act is not null in a returned row.
const TFrameworkKey* FindFrameworkKey(WPARAM Key, LPARAM Flags, bool ViewKeys) {
  for (const TFrameworkKey& row : kKeys) {
    // Gesture rows have key 0 and no handler. Without this skip, a key code of 0 with no modifiers
    // would match one and return a row whose Act is null.
    if (row.Key == 0) continue;
    // With ViewKeys off only the Window group is left, so Ctrl+S, for example, finds no row.
    if (row.Group != Window && !ViewKeys) continue;
    // Modifiers must be equal, not merely included: Ctrl+Shift+S does not match the Ctrl+S row and
    // goes on to its own. Enter, Escape and F1 set AnyShift and skip that test.
    if (row.Key == Key && (row.AnyShift || (Flags & kModifiers) == row.Shift)) return &row;
    // Alt is taken out of the row's modifiers, the others stay. The back view row, Alt+Ctrl+1,
    // therefore accepts Ctrl with keypad 1, and Alt with keypad 1 matches nothing.
    if (row.Keypad != 0 && row.Keypad == Key && (Flags & kModifiers) == (row.Shift & ~KF_ALTDOWN)) return &row;
  }
  return nullptr;
}

// Modifiers are written in the fixed order Ctrl, Alt, Shift, whatever order they were added to the
// set in.
std::string KeyName(WORD Key, TShiftState Shift) {
  using enum TShiftStateItem;
  // Holds for Shift alone. With Ctrl added the name is built in the usual way, as "Ctrl+Shift+/".
  if (Key == VK_OEM_2 && Shift == TShiftState{ssShift}) return "?";
  std::string name;
  if (Shift.Contains(ssCtrl)) name += "Ctrl+";
  if (Shift.Contains(ssAlt)) name += "Alt+";
  if (Shift.Contains(ssShift)) name += "Shift+";
  return name + BareKeyName(Key);
}

// Converts the row's flags to a shift state and leaves the wording to the overload above. A row
// with a keypad key gets both names: the front view reads "Alt+1, Num 1" and the back view
// "Ctrl+Alt+1, Ctrl+Num 1".
std::string KeyName(const TFrameworkKey& Row) {
  using enum TShiftStateItem;
  // A gesture has no key to name, so its own text is returned, and the modifier flags are not
  // read.
  if (Row.Key == 0) return Lang(Row.Gesture, Row.GestureEnglish);
  TShiftState shift;
  if (Row.Shift & KF_SHIFT) shift << ssShift;
  if (Row.Shift & KF_CONTROL) shift << ssCtrl;
  if (Row.Shift & KF_ALTDOWN) shift << ssAlt;
  std::string name = KeyName(Row.Key, shift);
  if (Row.Keypad == 0) return name;
  // Alt is left out because the lookup drops it for the keypad. Ctrl is the only other modifier
  // that the table's keypad rows use.
  TShiftState keypad;
  if (Row.Shift & KF_CONTROL) keypad << ssCtrl;
  return name + ", " + KeyName(Row.Keypad, keypad);
}

std::span<const TFrameworkKeyGroup> FrameworkKeyGroups() { return kGroups; }

// Goes through the whole table once per group, so a group's rows need not stand together; their
// order in the table is the order in the text. The first paragraph starts "Window keys: Enter
// maximise or restore, Escape close".
std::string FrameworkKeysUsage() {
  std::string text;
  for (const TFrameworkKeyGroup& group : kGroups) {
    std::string paragraph = std::string(group.Usage) + ":";
    bool first = true;
    for (const TFrameworkKey& row : kKeys) {
      if (row.Group != group.Group) continue;
      // A gesture says its own subject: "a snapshot dropped ... restores".
      paragraph += first ? " " : row.Key == 0 ? "; " : ", ";
      // A gesture row adds only its usage sentence, which already says what the user does.
      if (row.Key != 0) paragraph += KeyName(row) + " ";
      paragraph += row.Usage;
      first = false;
    }
    AddWrapped(text, paragraph + ".");
  }
  return text;
}

// Adds, replaces or removes the description of one key combination in the form's own list. The
// list keeps at most one entry per key and modifier set, since each call looks for an existing
// entry first.
void TOstrel::DescribeKey(WORD Key, TShiftState Shift, std::string_view Utf8) {
  using enum TShiftStateItem;
  // Keeps only Shift, Ctrl and Alt. Other members of the state, such as a pressed mouse button,
  // would otherwise make the same combination look like a different one and add a second entry.
  TShiftState modifiers;
  for (const TShiftStateItem item : {ssShift, ssCtrl, ssAlt})
    if (Shift.Contains(item)) modifiers << item;
  auto& keys = FDescribedKeys;
  auto same =
      std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.Key == Key && k.Shift == modifiers; });
  if (Utf8.empty()) {
    // An empty text means removal; for a combination that was never described nothing is erased.
    if (same != keys.end()) keys.erase(same);
  } else if (same != keys.end()) {
    // Replaced in place, so a changed description keeps its position in the list, while a new one
    // goes to the end.
    same->Text = Utf8;
  } else {
    // The view is turned into a string of its own here, so the caller's buffer need not outlive
    // the call.
    keys.push_back({Key, modifiers, std::string(Utf8)});
  }
  // Drawn after the list has changed, so an open key help shows the new state at once. With the
  // help hidden no frame is drawn for it.
  if (KeyHelpShown()) RenderFrame();
}
