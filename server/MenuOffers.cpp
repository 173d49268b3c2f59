#include "server/MenuOffers.h"

#include <algorithm>
#include <cctype>

#include "model/DeckFaces.h"

namespace kestrune {

bool shortcutPressAllowed(const std::optional<std::string>& offeredApp,
                          const std::optional<std::set<std::vector<std::string>>>& offeredPaths,
                          const std::optional<std::string>& frontApp, const std::string& name,
                          const std::vector<std::string>& path, bool fileManagerInFront) {
  if (!offeredApp || *offeredApp != name) return false;
  if (!offeredPaths || !offeredPaths->count(path)) return false;
  if (frontApp && *frontApp == name) return true;
  return name == favoritesListName && fileManagerInFront;
}

std::vector<MenuEntry> favoriteMenuEntries(const std::vector<Module>& favorites) {
  std::vector<MenuEntry> entries;
  for (const auto& m : favorites) {
    MenuEntry e;
    e.path = {m.id, m.title.value_or(m.id)};
    if (auto hint = face(m).hint) e.key = *hint;
    else if (m.action && m.action->type == "app") e.key = "App";
    entries.push_back(std::move(e));
  }
  return entries;
}

bool isFileManager(const platform::RunningApp& app) {
  if (!app.bundleId) return false;
  std::string id = *app.bundleId;
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::tolower(c); });
  static const std::set<std::string> ids = {
      "org.gnome.nautilus", "nautilus", "org.kde.dolphin", "dolphin", "thunar",   "org.xfce.thunar",
      "pcmanfm",            "pcmanfm-qt", "nemo",          "caja",    "io.elementary.files",
  };
  return ids.count(id) > 0;
}

}  // namespace kestrune
