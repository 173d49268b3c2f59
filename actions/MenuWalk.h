#pragma once
// Reading another application's menus into a flat list of commands with their shortcut
// glyphs, and pressing a command given by its path of titles.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/WireRecords.h"
#include "platform/MenuTree.h"

namespace kestrune::actions {

using platform::MenuElement;
using platform::MenuElementPtr;
using platform::MenuNode;

inline constexpr std::size_t menuEntryLimit = 400;
// Submenus are followed this many menus below the menu bar item (paths of up to 4 titles).
inline constexpr int menuDepthLimit = 3;

struct MenuRead {
  std::vector<MenuEntry> entries;
  bool truncated = false;
};

// The shortcut glyphs of a menu command: "⌃", "⌥", "⇧" for the modifier bits 4, 2, 1,
// "⌘" unless bit 8 is set, then the character in upper case. Nothing without a character.
std::optional<std::string> menuShortcutText(const std::optional<std::string>& character,
                                            std::optional<std::int64_t> modifiers);

// Every command of the menu bar's menus, in menu order, skipping the "Help" menu (a
// Linux menu bar has no system menu of its own to leave out); at most 400, with `truncated` set when more were
// left. A missing menu bar gives an empty list.
MenuRead readMenus(const MenuElementPtr& menuBar);

// Appends the commands of `menu` (reached by `path`, `depth` menus below the menu bar)
// to `entries`; sets `truncated` when the limit stops it.
void collectMenuEntries(const MenuElement& menu, const std::vector<std::string>& path, int depth,
                        std::vector<MenuEntry>& entries, bool& truncated);

// Presses the item reached by following `path` from the menu bar (the "Help" menu
// included); false when any title is missing or the press fails.
bool pressMenuItem(const MenuElementPtr& menuBar, const std::vector<std::string>& path);

}  // namespace kestrune::actions
