// The shortcuts widget's list: the front application's menu commands worth a key, or
// the deck's favorites while the file manager shows only the desktop. It follows the
// front application; only the latest read counts.
#include <QPointer>

#include <unistd.h>

#include "actions/ShortcutSuggestions.h"
#include "actions/ShortcutUsage.h"
#include "server/Background.h"
#include "server/Server.h"

namespace kestrune {

namespace {

constexpr std::size_t kShortcutsListLimit = 48;

struct ShortcutsRead {
  std::string name;
  std::vector<MenuEntry> entries;
};

}  // namespace

void Server::frontAppChanged() {
  n_.live->refresh();
  sendShortcuts();
}

void Server::sendShortcuts() {
  if (!hasShortcutsWidget(deck_.pages) || clients_.empty()) return;
  if (!accessibilityTrusted()) {
    Message m("shortcuts");
    m.error = accessibilityNeededText;
    broadcast(m);
    return;
  }
  auto front = workspace_.frontApp();
  if (!front || (front->pid && *front->pid == static_cast<std::int64_t>(::getpid())) || isLocked(n_.live->state()) ||
      !front->localizedName || front->localizedName->empty()) {
    if (offers_.lastShortcuts) broadcast(*offers_.lastShortcuts);
    return;
  }
  const std::string name = *front->localizedName;
  const std::string usageKey = front->bundleId.value_or(name);
  const bool fileManager = isFileManager(*front);
  const std::vector<Module> favorites = deck_.favorites.value_or(defaultFavorites());
  std::set<std::vector<std::string>> hidden;
  if (front->name && deck_.hiddenShortcuts) {
    auto it = deck_.hiddenShortcuts->find(*front->name);
    if (it != deck_.hiddenShortcuts->end()) hidden.insert(it->second.begin(), it->second.end());
  }
  const std::int64_t seq = ++offers_.shortcutsSeq;
  const actions::UsageCounts counts = actions::readShortcutUsage(settings_, usageKey);

  QPointer<Server> self(this);
  std::shared_ptr<MenuService> menus = n_.menus;
  platform::RunningApp app = *front;
  runInBackground<std::optional<ShortcutsRead>>(
      [menus, app, name, fileManager, favorites, hidden, counts]() -> std::optional<ShortcutsRead> {
        if (!menus) return ShortcutsRead{name, {}};
        if (fileManager && !menus->appHasWindows(app))
          return ShortcutsRead{kFavoritesListName, favoriteMenuEntries(favorites)};
        auto entries = actions::shortcutSuggestions(menus->readMenus(name).entries, counts, hidden);
        if (entries.size() > kShortcutsListLimit) entries.resize(kShortcutsListLimit);
        return ShortcutsRead{name, std::move(entries)};
      },
      [self, seq, fileManager](std::optional<ShortcutsRead> read) {
        if (!self || !read || seq != self->offers_.shortcutsSeq) return;
        auto& o = self->offers_;
        if (!fileManager)
          o.shownDesktop.reset();
        else
          o.shownDesktop = read->name == kFavoritesListName;
        OfferedShortcuts offer{read->name, {}};
        for (const auto& e : read->entries) offer.paths.insert(e.path);
        o.offeredShortcuts = std::move(offer);
        Message m("shortcuts");
        m.name = read->name;
        m.menu = std::move(read->entries);
        o.lastShortcuts = m;
        self->broadcast(m);
      });
}

void Server::checkFinderDesktop() {
  if (!hasShortcutsWidget(deck_.pages) || clients_.empty() || !offers_.shownDesktop) return;
  if (offers_.desktopCheckRunning) return;
  auto front = workspace_.frontApp();
  if (!front || !isFileManager(*front) || !n_.menus) return;
  const bool shown = *offers_.shownDesktop;
  offers_.desktopCheckRunning = true;
  QPointer<Server> self(this);
  std::shared_ptr<MenuService> menus = n_.menus;
  platform::RunningApp app = *front;
  runInBackground<bool>([menus, app] { return menus->appHasWindows(app); },
                        [self, shown](bool hasWindows) {
                          if (!self) return;
                          self->offers_.desktopCheckRunning = false;
                          if (!hasWindows != shown) self->sendShortcuts();
                        });
}

}  // namespace kestrune
