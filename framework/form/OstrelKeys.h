// The framework's keys: every key TOstrel acts on, each with its handler and
// its description, in one table. The dispatch (TOstrel::WndProc), the key
// help (?) and a program's --help are all drawn from it, so they cannot
// disagree. Internal to the framework (not installed).
#pragma once

#include <span>
#include <string>

#include "Classes.h"
#include "Messages.h"

class TOstrel;

// The groups the key help and --help show the keys in.
enum class TKeyGroup {
  Window,         // always on
  View,           // while TOstrel::ViewKeys is on
  Path,           // the camera path's, while TOstrel::ViewKeys is on
  StandardViews,  // likewise
  Sections,       // likewise
};

struct TFrameworkKey {
  TKeyGroup Group = TKeyGroup::Window;
  WORD Key = 0;                   // 0: a gesture that is no key (a drop), described beside the keys
  LPARAM Shift = 0;               // the modifiers (KF_SHIFT, KF_CONTROL, KF_ALTDOWN) held, exactly
  bool AnyShift = false;          // acts whatever modifiers are held
  bool OnRepeat = false;          // a held key's repeats act too; otherwise they are taken and do nothing
  const char* Gesture = nullptr;  // a gesture's name in the key help (Key 0; Polish)
  const char* GestureEnglish = nullptr;
  const char* Help = nullptr;         // what it does, as the key help says it (Polish)
  const char* HelpEnglish = nullptr;  // the same in English
  const char* Usage = nullptr;        // what it does, as --help says it
  void (*Act)(TOstrel& Form) = nullptr;
  // The same on the numeric keypad, with the modifiers but Alt (0: none):
  // a row "Alt+1" with VK_NUMPAD1 here also takes the keypad's 1 alone.
  WORD Keypad = 0;
};

// A group's heading.
struct TFrameworkKeyGroup {
  TKeyGroup Group = TKeyGroup::Window;
  const char* Help = nullptr;         // in the key help: "Klawisze okna"
  const char* HelpEnglish = nullptr;  // "Window keys"
  const char* Usage = nullptr;        // in --help: "Window keys"
};

// The groups, in the order the key help and --help show them.
std::span<const TFrameworkKeyGroup> FrameworkKeyGroups();
// Every row, in the order the key help and --help list them.
std::span<const TFrameworkKey> FrameworkKeys();

// The row a key press acts through: its key and modifiers match and its
// group is on; null when the framework leaves the key alone.
const TFrameworkKey* FindFrameworkKey(WPARAM Key, LPARAM Flags, bool ViewKeys);

// The name of a key with its modifiers, as the key help shows it: "Ctrl+S",
// "Shift+Home", "?" (a few in the viewer's language: "Spacja", "Space").
std::string KeyName(WORD Key, TShiftState Shift);
// A row's key or gesture as the key help names it, in the viewer's language.
std::string KeyName(const TFrameworkKey& Row);

// The framework's keys as --help lists them: a paragraph per group,
// wrapped as the rest of the usage is.
std::string FrameworkKeysUsage();
