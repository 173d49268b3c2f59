#pragma once
// The structure rules of a whole deck: favorites, hidden shortcuts, pages and their
// apps, folders, and every module against its type's sizes, the 8×6 grid, its
// neighbours and the settings its type may carry. The rules run in a fixed order and
// the first broken one throws DeckError with a lower-case message naming the item;
// nothing is repaired. `Layout::validate()` runs them all.
#include <optional>
#include <string>
#include <vector>

#include "model/Deck.h"
#include "model/DeckError.h"

namespace kestrune {

inline constexpr std::int64_t kGridColumns = 8;
inline constexpr std::int64_t kGridRows = 6;
inline constexpr size_t kMaxFavorites = 48;
inline constexpr size_t kMaxHiddenShortcutApps = 100;
inline constexpr size_t kMaxHiddenShortcutsPerApp = 400;

// Same as layout.validate().
void validateLayout(const Layout& layout);

// Absent passes.
void validateFavorites(const std::optional<std::vector<Module>>& favorites);
void validateHiddenShortcuts(const std::optional<HiddenShortcuts>& hiddenShortcuts);

// "menu" actions need an app and a non-empty menu path without empty titles.
void validateMenuKey(const std::optional<Action>& action, const std::string& label);
// Macros pass the macro check; other keys carry no macro settings and are not
// step-only actions ("sound", "volume").
void validateKeyAction(const std::optional<Action>& action, const std::string& label);

// "“id” on page “name”", the label of a module in messages.
std::string moduleLabel(const Module& module, const Page& page);

}  // namespace kestrune
