#pragma once
// Keyboard shortcuts as the deck writes them ("cmd+shift+4"): parsing into a key code
// with modifier flags, display with modifier glyphs ("⇧⌘4"), the recorder's way back
// from a key event to text, and the values of "media" and "system" actions.
//
// The key codes name key positions as labelled on a US (ANSI) keyboard; they are the
// deck's format and stay the same on every platform. The tables are built once on
// first use (safe under concurrent first use) and are read-only afterwards; every
// function here is pure and may run on any thread.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/TextRules.h"

namespace kestrune {

// Modifier flag bits of a parsed shortcut and of a recorded key event.
using EventFlags = std::uint64_t;
inline constexpr EventFlags flagCommand = 0x100000;
inline constexpr EventFlags flagShift = 0x20000;
inline constexpr EventFlags flagOption = 0x80000;
inline constexpr EventFlags flagControl = 0x40000;
// The function-key bit of a key event; never part of a shortcut.
inline constexpr EventFlags flagFunction = 0x800000;

struct ParsedHotkey {
  std::uint16_t keyCode = 0;
  EventFlags flags = 0;
  bool operator==(const ParsedHotkey&) const = default;
};

// Key name → virtual key code (97 entries; every code occurs once).
const std::map<std::string, std::uint16_t, std::less<>>& keyCodes();
// Virtual key code → key name, the inverse of keyCodes.
const std::map<std::uint16_t, std::string>& keyNames();
// Key name → how the key is shown, for the keys not shown by their upper-cased name.
const std::map<std::string, std::string, std::less<>>& keyLabels();
// Modifier name → flag bit ("cmd", "shift", "alt", "opt", "ctrl").
const std::map<std::string, EventFlags, std::less<>>& modifierFlags();

struct ModifierGlyph {
  std::string name;
  std::string glyph;
  bool operator==(const ModifierGlyph&) const = default;
};
// (modifier name, glyph) in on-screen order: Control, Option, Shift, Command.
const std::vector<ModifierGlyph>& modifierGlyphs();

// Media key name → the system-defined key type the media-key poster sends.
const std::map<std::string, int, std::less<>>& mediaKeyCodes();
// The six plain "system" action values.
const std::set<std::string, std::less<>>& systemValues();
// Folders a "folder:" system value may name, in the order they are offered.
const std::vector<std::string>& folderNamesInOrder();
// The same folders as a set, for look-ups.
const std::set<std::string, std::less<>>& folderNames();

// Key code and flags of shortcut text, matched without regard to case; nothing when the
// text has no key, two keys, or a name that is neither a modifier nor a key.
std::optional<ParsedHotkey> parseHotkey(std::string_view text);

// The modifier glyphs present (Control, Option, Shift, Command order, no repeats), then
// the key's label; nothing when parseHotkey refuses the text.
std::optional<std::vector<std::string>> hotkeyDisplayParts(std::string_view text);

// The display parts as one text ("⇧⌘4", "⌃⌘Q", "⌘ Space"); nothing for invalid text.
std::optional<std::string> hotkeyDisplayText(std::string_view text);

// How one key (by name) is shown: its label, "Num N" for num0…num9, else upper case.
std::string keyLabel(std::string_view keyName);

// Canonical shortcut text for a key event: "ctrl", "alt", "cmd", "shift" as present,
// then the key name, joined by "+". Other flag bits are ignored; nothing when the code
// has no name.
std::optional<std::string> hotkeyFromKeyCode(std::uint16_t keyCode, EventFlags modifierFlags);

// True for a "system" action value: one of systemValues, "folder:" + a folderNames
// entry, or "output:" + 1 to 200 characters without a control character.
bool isValidSystemValue(std::string_view value);

// containsControlCharacter, used for "output:" values, is in model/TextRules.h.

}  // namespace kestrune
