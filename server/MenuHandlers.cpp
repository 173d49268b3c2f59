// The "apps" and "menu" requests: installed and running applications and another
// application's menu commands, each remembered as offered once sent.
#include <QPointer>

#include <algorithm>

#include "server/Background.h"
#include "server/Server.h"

namespace kestrune {

bool Server::accessibilityTrusted() const {
  return n_.permissions->state("accessibility") == Permissions::State::granted;
}

void Server::handleApps(Connection& c) {
  auto names = workspace_.installedAppNames();
  offers_.offeredApps.insert(names.begin(), names.end());
  Message reply("apps");
  reply.apps = std::move(names);
  c.sendLine(reply);
}

void Server::handleMenu(Connection& c, const std::optional<std::string>& name) {
  Message reply("menu");
  if (!accessibilityTrusted()) {
    reply.error = accessibilityNeededText;
    c.sendLine(reply);
    return;
  }
  if (!name) {
    reply.apps = workspace_.runningAppNames();
    c.sendLine(reply);
    return;
  }
  // Only the name of an application that runs now goes on to the menu reader; any
  // other name gets the empty answer the reader would give.
  auto running = workspace_.runningApps();
  bool runs = std::any_of(running.begin(), running.end(),
                          [&](const platform::RunningApp& a) { return a.localizedName == *name; });
  if (!runs || !n_.menus) {
    reply.name = *name;
    reply.menu = std::vector<MenuEntry>{};
    reply.truncated = false;
    c.sendLine(reply);
    return;
  }
  QPointer<Server> self(this);
  QPointer<Connection> requester(&c);
  std::shared_ptr<MenuService> menus = n_.menus;
  std::string app = *name;
  runInBackground<actions::MenuRead>([menus, app] { return menus->readMenus(app); },
                                     [self, requester, app](actions::MenuRead read) {
                                       if (!self || !requester || requester->isCancelled()) return;
                                       for (const auto& e : read.entries) {
                                         std::vector<std::string> key{app};
                                         key.insert(key.end(), e.path.begin(), e.path.end());
                                         self->offers_.offeredMenus[key] = e.key.value_or("");
                                       }
                                       Message reply("menu");
                                       reply.name = app;
                                       reply.menu = std::move(read.entries);
                                       reply.truncated = read.truncated;
                                       requester->sendLine(reply);
                                     });
}

}  // namespace kestrune
