#pragma once
// The shortcut of a menu item as AT-SPI reports it, turned into a command character
// and the modifier bits the menu rules use (⌃ 4, ⌥ 2, ⇧ 1, 8 = no ⌘). GTK reports
// "mnemonic;path;accelerator" with the accelerator as "<Primary><Shift>t"; Qt reports
// the key sequence as text ("Ctrl+Shift+T"). Control counts as ⌃, Alt as ⌥, Shift as
// ⇧ and the Super key as ⌘.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::platform {

struct MenuShortcut {
  std::string character;  // one character, or a key's label ("F5", "⌫")
  std::int64_t modifiers = 0;
  bool operator==(const MenuShortcut&) const = default;
};

// Nothing when the item has no shortcut (an empty binding, or only a mnemonic).
std::optional<MenuShortcut> menuShortcutFromKeyBinding(std::string_view binding);

}  // namespace kestrune::platform
