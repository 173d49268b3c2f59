#pragma once
// The shortcuts widget: which of its presses may reach a menu, and its favorites list.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/Deck.h"
#include "model/WireRecords.h"

namespace kestrune {

// The application (or "Favorites") and the entry paths of the last shortcuts list sent.
struct OfferedShortcuts {
  std::string app;
  std::set<std::vector<std::string>> paths;
};

inline constexpr const char* kFavoritesListName = "Favorites";

// A press is let through only for an entry of the list last sent, and only while the
// application of that list is still in front (or, for the favorites, Finder is).
bool shortcutPressAllowed(const std::optional<std::string>& offeredApp,
                          const std::set<std::vector<std::string>>& offeredPaths,
                          const std::optional<std::string>& frontApp, const std::string& name,
                          const std::vector<std::string>& path, bool finderInFront);

// The favorites as entries of the shortcuts list: the path is the id and the title (the
// id again when untitled); the key is the face's hint, or "App" for an application key.
std::vector<MenuEntry> favoriteMenuEntries(const std::vector<Module>& favorites);

}  // namespace kestrune
