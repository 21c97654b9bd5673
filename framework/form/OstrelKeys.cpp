#include "form/OstrelKeys.h"

#include <algorithm>
#include <array>

#include "Ostrel.h"
#include "form/OstrelWords.h"

// The handlers, which reach the form's private steps.
struct TOstrelKeyHandlers {
  static void Maximise(TOstrel& Form) { Form.ToggleMaximized(); }
  static void Close(TOstrel& Form) { Form.Close(); }
  static void About(TOstrel& Form) { Form.ShowAboutBox(); }
  static void KeyHelp(TOstrel& Form) { Form.ShowKeyHelp(!Form.KeyHelpShown()); }
  static void Snapshot(TOstrel& Form) { Form.SnapshotToPicturesFolder(); }
  static void BigSnapshot(TOstrel& Form) { Form.BigSnapshotToPicturesFolder(); }
  static void Recording(TOstrel& Form) { Form.ToggleRecording(); }
  static void CopyView(TOstrel& Form) { Form.CopyView(); }
  static void PasteView(TOstrel& Form) { Form.PasteView(); }
  static void StartView(TOstrel& Form) { Form.ResetView(); }
  static void FrameScene(TOstrel& Form) { Form.FrameSceneKey(); }
  static void AddKeyView(TOstrel& Form) { Form.AddKeyViewKey(); }
  static void ClearPath(TOstrel& Form) { Form.ClearPathKey(); }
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
    TFrameworkKeyGroup{Path, "Ścieżka kamery", "Camera path", "Camera path keys"},
};

constexpr LPARAM kModifiers = KF_SHIFT | KF_CONTROL | KF_ALTDOWN;

std::string BareKeyName(WORD key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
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

// Appends a paragraph, words wrapped at the usage's width, the lines after
// the first indented.
void AddWrapped(std::string& text, const std::string& paragraph) {
  constexpr std::size_t kWidth = 79;
  std::size_t lineStart = text.size();
  std::size_t pos = 0;
  while (pos < paragraph.size()) {
    std::size_t end = paragraph.find(' ', pos);
    if (end == std::string::npos) end = paragraph.size();
    const std::string word = paragraph.substr(pos, end - pos);
    const bool first = text.size() == lineStart;
    if (!first && text.size() - lineStart + 1 + word.size() > kWidth) {
      text += "\n  ";
      lineStart = text.size() - 2;
    } else if (!first) {
      text += ' ';
    }
    text += word;
    pos = end + 1;
  }
  text += '\n';
}

}  // namespace

std::span<const TFrameworkKey> FrameworkKeys() { return kKeys; }

const TFrameworkKey* FindFrameworkKey(WPARAM Key, LPARAM Flags, bool ViewKeys) {
  for (const TFrameworkKey& row : kKeys) {
    if (row.Key == 0 || row.Key != Key) continue;
    if (row.Group != Window && !ViewKeys) continue;
    if (row.AnyShift || (Flags & kModifiers) == row.Shift) return &row;
  }
  return nullptr;
}

std::string KeyName(WORD Key, TShiftState Shift) {
  using enum TShiftStateItem;
  if (Key == VK_OEM_2 && Shift == TShiftState{ssShift}) return "?";
  std::string name;
  if (Shift.Contains(ssCtrl)) name += "Ctrl+";
  if (Shift.Contains(ssAlt)) name += "Alt+";
  if (Shift.Contains(ssShift)) name += "Shift+";
  return name + BareKeyName(Key);
}

std::string KeyName(const TFrameworkKey& Row) {
  using enum TShiftStateItem;
  if (Row.Key == 0) return Lang(Row.Gesture, Row.GestureEnglish);
  TShiftState shift;
  if (Row.Shift & KF_SHIFT) shift << ssShift;
  if (Row.Shift & KF_CONTROL) shift << ssCtrl;
  if (Row.Shift & KF_ALTDOWN) shift << ssAlt;
  return KeyName(Row.Key, shift);
}

std::span<const TFrameworkKeyGroup> FrameworkKeyGroups() { return kGroups; }

std::string FrameworkKeysUsage() {
  std::string text;
  for (const TFrameworkKeyGroup& group : kGroups) {
    std::string paragraph = std::string(group.Usage) + ":";
    bool first = true;
    for (const TFrameworkKey& row : kKeys) {
      if (row.Group != group.Group) continue;
      // A gesture says its own subject: "a snapshot dropped ... restores".
      paragraph += first ? " " : row.Key == 0 ? "; " : ", ";
      if (row.Key != 0) paragraph += KeyName(row) + " ";
      paragraph += row.Usage;
      first = false;
    }
    AddWrapped(text, paragraph + ".");
  }
  return text;
}

void TOstrel::DescribeKey(WORD Key, TShiftState Shift, std::string_view Utf8) {
  using enum TShiftStateItem;
  TShiftState modifiers;
  for (const TShiftStateItem item : {ssShift, ssCtrl, ssAlt})
    if (Shift.Contains(item)) modifiers << item;
  auto& keys = FDescribedKeys;
  auto same =
      std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.Key == Key && k.Shift == modifiers; });
  if (Utf8.empty()) {
    if (same != keys.end()) keys.erase(same);
  } else if (same != keys.end()) {
    same->Text = Utf8;
  } else {
    keys.push_back({Key, modifiers, std::string(Utf8)});
  }
  if (KeyHelpShown()) RenderFrame();
}
