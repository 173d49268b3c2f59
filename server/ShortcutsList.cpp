/*
 * Picks what the shortcuts widget shows and sends it to the iPads. send gathers what it needs on
 * the main thread, reads the menus in the background, then records the offer before broadcasting
 * it. checkFileManagerDesktop compares the shownDesktop that send leaves behind with the file
 * manager's windows to see whether a new send is due. Both touch the server again only after
 * checking that its guard still lives.
 */
#include "server/ShortcutsList.h"

#include <QPointer>

#include <unistd.h>

#include "actions/ShortcutSuggestions.h"
#include "actions/ShortcutUsage.h"
#include "platform/Background.h"
#include "server/MenuHandler.h"

namespace kestrune {

namespace {

constexpr std::size_t kShortcutsListLimit = 48;

struct ShortcutsRead {
  std::string name;
  std::vector<MenuEntry> entries;
};

}  // namespace

void ShortcutsList::send() {
  const Layout& deck = s_.deck();
  auto& n = s_.services();
  MenuOffers& offers = s_.offers();
  if (!hasShortcutsWidget(deck.pages) || !s_.hasClients()) return;
  if (!accessibilityTrusted(*n.permissions)) {
    Message m("shortcuts");
    m.error = accessibilityNeededText;
    s_.broadcast(m);
    return;
  }
  auto front = s_.workspace().frontApp();
  if (!front || (front->pid && *front->pid == static_cast<std::int64_t>(::getpid())) || isLocked(n.live->state()) ||
      !front->localizedName || front->localizedName->empty()) {
    // With no usable application in front, or while locked, the iPads get the last list again, not
    // an empty one; before the first list nothing is sent.
    if (offers.lastShortcuts) s_.broadcast(*offers.lastShortcuts);
    return;
  }
  const std::string name = *front->localizedName;
  const std::string usageKey = front->bundleId.value_or(name);
  const bool fileManager = isFileManager(*front);
  const std::vector<Module> favorites = deck.favorites.value_or(defaultFavorites());
  std::set<std::vector<std::string>> hidden;
  // Three keys serve one application: hidden paths go by name, usage counts by bundle id, and the
  // menus and the offer by the localized name.
  if (front->name && deck.hiddenShortcuts) {
    auto it = deck.hiddenShortcuts->find(*front->name);
    if (it != deck.hiddenShortcuts->end()) hidden.insert(it->second.begin(), it->second.end());
  }
  // Numbers this read: if reads 7 and 8 overlap, the answer to 7 finds shortcutsSeq at 8 and is
  // dropped, whichever ends first.
  const std::int64_t seq = ++offers.shortcutsSeq;
  const actions::UsageCounts counts = actions::readShortcutUsage(s_.settings(), usageKey);

  QPointer<QObject> alive(&s_.guard());
  ServerContext* server = &s_;
  std::shared_ptr<MenuService> menus = n.menus;
  platform::RunningApp app = *front;
  // The work gets copies and a shared menus pointer, so it touches neither the deck nor the server
  // from the background.
  runInBackground<std::optional<ShortcutsRead>>(
      [menus, app, name, fileManager, favorites, hidden, counts]() -> std::optional<ShortcutsRead> {
        if (!menus) return ShortcutsRead{name, {}};
        if (fileManager && !menus->appHasWindows(app))
          return ShortcutsRead{kFavoritesListName, favoriteMenuEntries(favorites)};
        auto entries = actions::shortcutSuggestions(menus->readMenus(name).entries, counts, hidden);
        if (entries.size() > kShortcutsListLimit) entries.resize(kShortcutsListLimit);
        return ShortcutsRead{name, std::move(entries)};
      },
      [alive, server, seq, fileManager](std::optional<ShortcutsRead> read) {
        if (!alive || !read || seq != server->offers().shortcutsSeq) return;
        auto& o = server->offers();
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
        server->broadcast(m);
      });
}

void ShortcutsList::checkFileManagerDesktop() {
  MenuOffers& offers = s_.offers();
  // Called at every tick: the walk through the deck comes last.
  if (!s_.hasClients() || !offers.shownDesktop || !hasShortcutsWidget(s_.deck().pages)) return;
  if (offers.desktopCheckRunning) return;
  auto front = s_.workspace().frontApp();
  std::shared_ptr<MenuService> menus = s_.services().menus;
  if (!front || !isFileManager(*front) || !menus) return;
  const bool shown = *offers.shownDesktop;
  offers.desktopCheckRunning = true;
  QPointer<QObject> alive(&s_.guard());
  ShortcutsList* list = this;
  platform::RunningApp app = *front;
  runInBackground<bool>([menus, app] { return menus->appHasWindows(app); },
                        [alive, list, shown](bool hasWindows) {
                          if (!alive) return;
                          list->s_.offers().desktopCheckRunning = false;
                          // With the favorites showing (shown true), a window now open gives false
                          // != true, so the list is sent again; with the desktop still bare, true
                          // != true sends nothing.
                          if (!hasWindows != shown) list->send();
                        });
}

}  // namespace kestrune
