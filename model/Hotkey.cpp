/*
 * Turns shortcut text into a key code with flags and back, and holds the tables that both ways
 * look things up in. Text is lower-cased and cut at "+" by hotkeyPieces, which parsing and display
 * share, so they see the same pieces. Display first asks parseHotkey whether the text is valid and
 * then relies on that answer. hotkeyFromKeyCode goes the other way through keyNames, which is
 * derived from keyCodes. isValidSystemValue stands apart and checks action values against the
 * fixed sets.
 */
#include "model/Hotkey.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "model/TextCompare.h"
#include "model/TextRules.h"

namespace kestrune {

namespace {

// Unicode-aware lower-casing, so that a name typed with any letter that folds to a key
// name's letter (the Kelvin sign folds to "k") means the same key.
std::string lowerCased(std::string_view text) {
  // Plain ASCII, the usual case, is handled by hand; ICU is called only when a byte of 0x80 or
  // more appears.
  bool ascii = true;
  for (unsigned char c : text)
    if (c >= 0x80) ascii = false;
  std::string out(text);
  if (ascii) {
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale keeps the result the same for every user; under Turkish rules "I" would not
  // become "i", and a name such as "SHIFT" would no longer match.
  u.toLower(icu::Locale::getRoot());
  out.clear();
  u.toUTF8String(out);
  return out;
}

// Splits at "+" and drops the empty pieces.
std::vector<std::string> hotkeyPieces(std::string_view text) {
  std::string lower = lowerCased(text);
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // A separator at the end leaves start equal to the size, which gives one last empty piece and
  // ends the loop. "cmd++a" gives "cmd" and "a", so "+" itself can never be a key name here; the
  // keypad's plus is written "numplus".
  while (start <= lower.size()) {
    std::size_t end = lower.find('+', start);
    if (end == std::string::npos) end = lower.size();
    if (end > start) pieces.push_back(lower.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// Expects a piece that is already lower-cased, as hotkeyPieces gives it.
bool isModifierName(std::string_view piece) { return modifierFlags().count(piece) != 0; }

}  // namespace

const std::map<std::string, std::uint16_t, std::less<>>& keyCodes() {
  // The names must be lower case and free of "+", because they are compared with pieces that were
  // lower-cased and split there. The transparent comparator allows look-ups by string_view without
  // building a string.
  static const std::map<std::string, std::uint16_t, std::less<>> table = {
      // letters
      {"a", 0},
      {"s", 1},
      {"d", 2},
      {"f", 3},
      {"h", 4},
      {"g", 5},
      {"z", 6},
      {"x", 7},
      {"c", 8},
      {"v", 9},
      {"b", 11},
      {"q", 12},
      {"w", 13},
      {"e", 14},
      {"r", 15},
      {"y", 16},
      {"t", 17},
      {"o", 31},
      {"u", 32},
      {"i", 34},
      {"p", 35},
      {"l", 37},
      {"j", 38},
      {"k", 40},
      {"n", 45},
      {"m", 46},
      // digits
      {"1", 18},
      {"2", 19},
      {"3", 20},
      {"4", 21},
      {"6", 22},
      {"5", 23},
      {"9", 25},
      {"7", 26},
      {"8", 28},
      {"0", 29},
      // punctuation
      {"=", 24},
      {"-", 27},
      {"]", 30},
      {"[", 33},
      {"'", 39},
      {";", 41},
      {"\\", 42},
      {",", 43},
      {"/", 44},
      {".", 47},
      {"`", 50},
      // editing
      {"return", 36},
      {"tab", 48},
      {"space", 49},
      {"delete", 51},
      {"escape", 53},
      {"forwarddelete", 117},
      // function keys
      {"f1", 122},
      {"f2", 120},
      {"f3", 99},
      {"f4", 118},
      {"f5", 96},
      {"f6", 97},
      {"f7", 98},
      {"f8", 100},
      {"f9", 101},
      {"f10", 109},
      {"f11", 103},
      {"f12", 111},
      {"f13", 105},
      {"f14", 107},
      {"f15", 113},
      {"f16", 106},
      {"f17", 64},
      {"f18", 79},
      {"f19", 80},
      // navigation
      {"left", 123},
      {"right", 124},
      {"down", 125},
      {"up", 126},
      {"home", 115},
      {"end", 119},
      {"pageup", 116},
      {"pagedown", 121},
      // keypad
      {"num0", 82},
      {"num1", 83},
      {"num2", 84},
      {"num3", 85},
      {"num4", 86},
      {"num5", 87},
      {"num6", 88},
      {"num7", 89},
      {"num8", 91},
      {"num9", 92},
      {"numdecimal", 65},
      {"nummultiply", 67},
      {"numplus", 69},
      {"numdivide", 75},
      {"numminus", 78},
      {"numequals", 81},
      {"numenter", 76},
  };
  return table;
}

const std::map<std::uint16_t, std::string>& keyNames() {
  static const std::map<std::uint16_t, std::string> table = [] {
    std::map<std::uint16_t, std::string> inverse;
    // emplace keeps the first name of a code, so a second name added for a code already in use
    // would never come back out of a recorded key.
    for (const auto& [name, code] : keyCodes()) inverse.emplace(code, name);
    return inverse;
  }();
  return table;
}

const std::map<std::string, std::string, std::less<>>& keyLabels() {
  // A key name missing here is not an error; keyLabel makes its label from the name.
  static const std::map<std::string, std::string, std::less<>> table = {
      {"space", "Space"},
      {"return", "↩"},
      {"tab", "⇥"},
      {"delete", "⌫"},
      {"escape", "⎋"},
      {"left", "←"},
      {"right", "→"},
      {"up", "↑"},
      {"down", "↓"},
      {"home", "↖"},
      {"end", "↘"},
      {"pageup", "⇞"},
      {"pagedown", "⇟"},
      {"forwarddelete", "⌦"},
      {"numenter", "⌤"},
      {"numplus", "Num +"},
      {"numminus", "Num -"},
      {"nummultiply", "Num *"},
      {"numdivide", "Num /"},
      {"numequals", "Num ="},
      {"numdecimal", "Num ."},
  };
  return table;
}

const std::map<std::string, EventFlags, std::less<>>& modifierFlags() {
  // "alt" and "opt" share one bit, so "alt+a" and "opt+a" parse to equal shortcuts.
  static const std::map<std::string, EventFlags, std::less<>> table = {
      {"cmd", flagCommand}, {"shift", flagShift}, {"alt", flagOption}, {"opt", flagOption}, {"ctrl", flagControl},
  };
  return table;
}

const std::vector<ModifierGlyph>& modifierGlyphs() {
  // Both spellings of Option are listed because display matches by name, not by flag;
  // hotkeyDisplayParts drops the second glyph when a text uses both.
  static const std::vector<ModifierGlyph> list = {
      {"ctrl", "⌃"}, {"alt", "⌥"}, {"opt", "⌥"}, {"shift", "⇧"}, {"cmd", "⌘"},
  };
  return list;
}

const std::map<std::string, int, std::less<>>& mediaKeyCodes() {
  // These numbers are separate from those in keyCodes and overlap with them: 0 is "volumeup" here
  // but "a" there, so the two must not be mixed.
  static const std::map<std::string, int, std::less<>> table = {
      {"volumeup", 0}, {"volumedown", 1}, {"brightnessup", 2}, {"brightnessdown", 3},
      {"mute", 7},     {"playpause", 16}, {"next", 17},        {"previous", 18},
  };
  return table;
}

const std::set<std::string, std::less<>>& systemValues() {
  static const std::set<std::string, std::less<>> set = {
      "micmute", "keepawake", "sleep", "displaysleep", "screensaver", "darkmode",
  };
  return set;
}

const std::vector<std::string>& folderNamesInOrder() {
  static const std::vector<std::string> list = {
      "downloads", "desktop", "documents", "applications", "trash",
  };
  return list;
}

const std::set<std::string, std::less<>>& folderNames() {
  // Built from the ordered list, so a folder added there is accepted here as well. Both calls
  // return the same static vector, which makes the two iterators a valid pair.
  static const std::set<std::string, std::less<>> set(folderNamesInOrder().begin(), folderNamesInOrder().end());
  return set;
}

// Pieces may come in any order, so "4+cmd" equals "cmd+4". For "cmd+shift+4" the flags become
// 0x100000 | 0x20000 = 0x120000 and the key code is 21.
std::optional<ParsedHotkey> parseHotkey(std::string_view text) {
  auto pieces = hotkeyPieces(text);
  if (pieces.empty()) return std::nullopt;
  const auto& modifiers = modifierFlags();
  const auto& codes = keyCodes();
  EventFlags flags = 0;
  std::optional<std::uint16_t> key;
  for (const auto& piece : pieces) {
    if (auto m = modifiers.find(piece); m != modifiers.end()) {
      // Joining bits makes a repeated modifier harmless: "shift+shift+4" equals "shift+4".
      flags |= m->second;
      continue;
    }
    if (key) return std::nullopt;  // a second key
    auto k = codes.find(piece);
    if (k == codes.end()) return std::nullopt;
    key = k->second;
  }
  // Text with modifiers alone, such as "cmd+shift", is no shortcut.
  if (!key) return std::nullopt;
  return ParsedHotkey{*key, flags};
}

std::string keyLabel(std::string_view keyName) {
  const auto& labels = keyLabels();
  if (auto it = labels.find(keyName); it != labels.end()) return it->second;
  // Only the digit keys have four characters after this test, so "num7" gives "Num 7"; the longer
  // keypad names were found in the label table above.
  if (keyName.size() == 4 && keyName.substr(0, 3) == "num") return "Num " + std::string(keyName.substr(3));
  std::string upper(keyName);
  // Only ASCII letters change: "f5" becomes "F5", while "[" stays as it is.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::optional<std::vector<std::string>> hotkeyDisplayParts(std::string_view text) {
  // Once this passes, exactly one piece is not a modifier, which is why the last loop can stop at
  // the first one it meets.
  if (!parseHotkey(text)) return std::nullopt;
  auto pieces = hotkeyPieces(text);
  std::vector<std::string> parts;
  // The walk follows the glyph list and not the text, so "cmd+shift+4" and "shift+cmd+4" both give
  // "⇧", "⌘", "4".
  for (const auto& entry : modifierGlyphs()) {
    bool named = false;
    for (const auto& p : pieces)
      if (p == entry.name) named = true;
    if (!named) continue;
    bool emitted = false;
    for (const auto& part : parts)
      if (part == entry.glyph) emitted = true;
    // Compared by glyph, so that "alt+opt+a" shows "⌥" once.
    if (!emitted) parts.push_back(entry.glyph);
  }
  for (const auto& p : pieces) {
    if (!isModifierName(p)) {
      parts.push_back(keyLabel(p));
      break;
    }
  }
  return parts;
}

std::optional<std::string> hotkeyDisplayText(std::string_view text) {
  auto parts = hotkeyDisplayParts(text);
  if (!parts || parts->empty()) return std::nullopt;
  std::string out;
  // Adds everything but the last part, the key's label, which may need a space before it. Writing
  // i + 1 on the left avoids subtracting from an unsigned size.
  for (std::size_t i = 0; i + 1 < parts->size(); ++i) out += (*parts)[i];
  const std::string& last = parts->back();
  // A word label is set off from the glyphs; single-character labels are not.
  if (last == "Space") out += ' ';
  out += last;
  return out;
}

// Inside this function the parameter hides the modifierFlags table function of the same name.
std::optional<std::string> hotkeyFromKeyCode(std::uint16_t keyCode, EventFlags modifierFlags) {
  const auto& names = keyNames();
  auto it = names.find(keyCode);
  if (it == names.end()) return std::nullopt;
  std::string out;
  // The order here is fixed, so one key event always gives the same text. It differs from the
  // display order, with cmd before shift, but parseHotkey accepts either. Code 21 with flags
  // 0x120000 gives "cmd+shift+4".
  if (modifierFlags & flagControl) out += "ctrl+";
  if (modifierFlags & flagOption) out += "alt+";
  if (modifierFlags & flagCommand) out += "cmd+";
  if (modifierFlags & flagShift) out += "shift+";
  out += it->second;
  return out;
}

bool isValidSystemValue(std::string_view value) {
  // The comparison is exact, without the lower-casing that shortcuts get, so "Sleep" is refused.
  if (systemValues().count(value)) return true;
  // A value with this prefix is settled here: "folder:trash" is valid, and an unlisted folder is
  // refused without trying the next form.
  if (auto folder = textAfterPrefix(value, "folder:")) return folderNames().count(*folder) != 0;
  // Only the form of the name is checked, not whether such an output exists.
  if (auto name = textAfterPrefix(value, "output:"))
    return !name->empty() && characterCount(*name) <= 200 && !containsControlCharacter(*name);
  return false;
}

}  // namespace kestrune
