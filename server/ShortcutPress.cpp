/*
 * Judges a shortcut press against the list last offered and builds the entries of the favorites
 * list, both from their arguments alone.
 */
#include "server/ShortcutPress.h"

#include "model/DeckFaces.h"

namespace kestrune {

bool shortcutPressAllowed(const std::optional<std::string>& offeredApp,
                          const std::set<std::vector<std::string>>& offeredPaths,
                          const std::optional<std::string>& frontApp, const std::string& name,
                          const std::vector<std::string>& path, bool finderInFront) {
  if (!offeredApp || *offeredApp != name || !offeredPaths.count(path)) return false;
  if (frontApp && *frontApp == name) return true;
  // The favorites are no application's own list, so Finder in front stands in for one: "Favorites"
  // passes with finderInFront true and frontApp "Finder".
  return name == kFavoritesListName && finderInFront;
}

std::vector<MenuEntry> favoriteMenuEntries(const std::vector<Module>& favorites) {
  std::vector<MenuEntry> out;
  for (const auto& m : favorites) {
    MenuEntry e;
    e.path = {m.id, m.title.value_or(m.id)};
    e.key = face(m).hint;
    if (!e.key && m.action && m.action->type == "app") e.key = "App";
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace kestrune
