/*
 * Answers an iPad's requests for application names and for the menus of one running application.
 * What is sent is also recorded in the server's offers, except the list of running names. Reading
 * menus needs the accessibility permission and runs in the background, so that answer arrives
 * after the call has returned.
 */
#include "server/MenuHandler.h"

#include <QPointer>

#include <algorithm>

#include "platform/Background.h"

namespace kestrune {

// Any state other than granted counts as not trusted.
bool accessibilityTrusted(const PermissionsService& permissions) {
  return permissions.state("accessibility") == Permissions::State::granted;
}

void MenuHandler::apps(Connection& c) {
  auto names = s_.workspace().installedAppNames();
  // The names are recorded before they are moved into the reply. Names offered earlier stay in the
  // set.
  s_.offers().offeredApps.insert(names.begin(), names.end());
  Message reply("apps");
  reply.apps = std::move(names);
  c.sendLine(reply);
}

void MenuHandler::menu(Connection& c, const std::optional<std::string>& name) {
  Message reply("menu");
  if (!accessibilityTrusted(*s_.services().permissions)) {
    reply.error = accessibilityNeededText;
    c.sendLine(reply);
    return;
  }
  if (!name) {
    reply.apps = s_.workspace().runningAppNames();
    c.sendLine(reply);
    return;
  }
  // Only the name of an application that runs now goes on to the menu reader; any
  // other name gets the empty answer the reader would give.
  auto running = s_.workspace().runningApps();
  bool runs = std::any_of(running.begin(), running.end(),
                          [&](const platform::RunningApp& a) { return a.localizedName == *name; });
  // A missing menu service gets the same empty, untruncated answer as an application that is not
  // running.
  if (!runs || !s_.services().menus) {
    reply.name = *name;
    reply.menu = std::vector<MenuEntry>{};
    reply.truncated = false;
    c.sendLine(reply);
    return;
  }
  QPointer<QObject> alive(&s_.guard());
  ServerContext* server = &s_;
  QPointer<Connection> requester(&c);
  // This shared pointer keeps the menu service alive until the read is over, even if the server
  // ends first.
  std::shared_ptr<MenuService> menus = s_.services().menus;
  std::string app = *name;
  runInBackground<actions::MenuRead>([menus, app] { return menus->readMenus(app); },
                                     [alive, server, requester, app](actions::MenuRead read) {
                                       // The server or the connection may have gone during the
                                       // read; then nothing is recorded or sent.
                                       if (!alive || !requester || requester->isCancelled()) return;
                                       for (const auto& e : read.entries) {
                                         // The key is the application name followed by the entry's
                                         // path: app "A" with path "File", "New" is stored under
                                         // {"A", "File", "New"}. An entry without a key is stored
                                         // with empty text.
                                         std::vector<std::string> key{app};
                                         key.insert(key.end(), e.path.begin(), e.path.end());
                                         server->offers().offeredMenus[key] = e.key.value_or("");
                                       }
                                       Message reply("menu");
                                       reply.name = app;
                                       // The entries are moved only now, after the loop above has
                                       // read them.
                                       reply.menu = std::move(read.entries);
                                       reply.truncated = read.truncated;
                                       requester->sendLine(reply);
                                     });
}

}  // namespace kestrune
