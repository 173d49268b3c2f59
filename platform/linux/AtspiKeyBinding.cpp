#include "platform/linux/AtspiKeyBinding.h"

#include <algorithm>
#include <map>
#include <vector>

#include "model/Hotkey.h"

namespace kestrune::platform {

namespace {

constexpr std::int64_t bitShift = 1, bitOption = 2, bitControl = 4, bitNoCommand = 8;

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    auto end = text.find(sep, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// The modifier a name stands for, in either toolkit's spelling; 0 for none.
enum class Modifier { none, control, alt, shift, super };

Modifier modifierNamed(std::string_view name) {
  static const std::map<std::string, Modifier, std::less<>> names = {
      {"primary", Modifier::control}, {"control", Modifier::control}, {"ctrl", Modifier::control},
      {"ctl", Modifier::control},     {"alt", Modifier::alt},         {"mod1", Modifier::alt},
      {"shift", Modifier::shift},     {"super", Modifier::super},     {"meta", Modifier::super},
      {"mod4", Modifier::super},      {"hyper", Modifier::super},
  };
  auto it = names.find(lower(name));
  return it == names.end() ? Modifier::none : it->second;
}

// The character a key name stands for (X keysym names as GTK writes them).
std::optional<std::string> keyCharacter(std::string_view key) {
  static const std::map<std::string, std::string, std::less<>> characters = {
      {"plus", "+"},        {"minus", "-"},      {"equal", "="},      {"comma", ","},       {"period", "."},
      {"slash", "/"},       {"backslash", "\\"}, {"semicolon", ";"},  {"colon", ":"},       {"apostrophe", "'"},
      {"quotedbl", "\""},   {"grave", "`"},      {"asciitilde", "~"}, {"bracketleft", "["}, {"bracketright", "]"},
      {"braceleft", "{"},   {"braceright", "}"}, {"parenleft", "("},  {"parenright", ")"},  {"question", "?"},
      {"exclam", "!"},      {"at", "@"},         {"numbersign", "#"}, {"dollar", "$"},      {"percent", "%"},
      {"asciicircum", "^"}, {"ampersand", "&"},  {"asterisk", "*"},   {"underscore", "_"},  {"less", "<"},
      {"greater", ">"},     {"bar", "|"},        {"kp_add", "+"},     {"kp_subtract", "-"}, {"kp_multiply", "*"},
      {"kp_divide", "/"},   {"kp_0", "0"},
  };
  auto it = characters.find(lower(key));
  if (it == characters.end()) return std::nullopt;
  return it->second;
}

// The deck's name of a key that is shown by a glyph, from either toolkit's spelling:
// the glyphs themselves are the deck's (X's Delete is the key the deck calls
// "forwarddelete"; its "delete" is Backspace).
std::optional<std::string_view> deckKeyName(std::string_view key) {
  static const std::map<std::string, std::string_view, std::less<>> names = {
      {"space", "space"},       {"return", "return"},     {"enter", "return"},
      {"tab", "tab"},           {"backspace", "delete"},  {"delete", "forwarddelete"},
      {"del", "forwarddelete"}, {"escape", "escape"},     {"esc", "escape"},
      {"left", "left"},         {"right", "right"},       {"up", "up"},
      {"down", "down"},         {"home", "home"},         {"end", "end"},
      {"page_up", "pageup"},    {"pgup", "pageup"},       {"page_down", "pagedown"},
      {"pgdown", "pagedown"},   {"kp_enter", "numenter"},
  };
  auto it = names.find(lower(key));
  if (it == names.end()) return std::nullopt;
  return it->second;
}

// How a named key is shown; single characters and other names stand for themselves.
std::string keyShown(std::string_view key) {
  if (auto character = keyCharacter(key)) return *character;
  if (auto name = deckKeyName(key)) return keyLabel(*name);
  return std::string(key);
}

}  // namespace

std::optional<MenuShortcut> menuShortcutFromKeyBinding(std::string_view binding) {
  // GTK: "mnemonic;path;accelerator"; the mnemonic alone is no shortcut.
  auto parts = split(binding, ';');
  std::string_view accel = parts.size() >= 3 ? parts[2] : parts.back();
  if (parts.size() == 2 && accel.empty()) accel = parts[0];
  while (!accel.empty() && accel.front() == ' ') accel.remove_prefix(1);
  while (!accel.empty() && accel.back() == ' ') accel.remove_suffix(1);
  if (accel.empty()) return std::nullopt;

  bool control = false, alt = false, shift = false, super = false;
  auto apply = [&](Modifier m) {
    switch (m) {
      case Modifier::control:
        control = true;
        break;
      case Modifier::alt:
        alt = true;
        break;
      case Modifier::shift:
        shift = true;
        break;
      case Modifier::super:
        super = true;
        break;
      case Modifier::none:
        break;
    }
  };
  std::string_view key;
  if (accel.front() == '<') {
    // "<Primary><Shift>t"
    while (!accel.empty() && accel.front() == '<') {
      auto close = accel.find('>');
      if (close == std::string_view::npos) return std::nullopt;
      apply(modifierNamed(accel.substr(1, close - 1)));
      accel.remove_prefix(close + 1);
    }
    key = accel;
  } else {
    // "Ctrl+Shift+T", "Ctrl++": every piece before the last "+" names a modifier.
    while (true) {
      auto plus = accel.find('+');
      if (plus == std::string_view::npos || plus + 1 >= accel.size()) break;
      auto m = modifierNamed(accel.substr(0, plus));
      if (m == Modifier::none) break;
      apply(m);
      accel.remove_prefix(plus + 1);
    }
    key = accel;
  }
  if (key.empty()) return std::nullopt;
  // A Qt sequence of several chords ("Ctrl+K, Ctrl+C") has no one-key form.
  if (key.size() > 1 && key.find(", ") != std::string_view::npos) return std::nullopt;
  MenuShortcut shortcut;
  shortcut.character = keyShown(key);
  shortcut.modifiers =
      (control ? bitControl : 0) | (alt ? bitOption : 0) | (shift ? bitShift : 0) | (super ? 0 : bitNoCommand);
  return shortcut;
}

}  // namespace kestrune::platform
