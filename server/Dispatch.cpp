// Message dispatch: the hello goes to the pairing flow, everything else only from an
// authorized iPad, and the requests to their handlers after the lock rules.
#include "server/Server.h"

#include "platform/Logging.h"

namespace kestrune {

void Server::handleMessage(Connection& c, const Message& m) {
  if (c.lastActivity) c.lastActivity = clock_.monotonic();
  if (m.type == "hello") {
    if (!c.authorized && m.deviceId && !pool_.admits(*m.deviceId)) {
      // As many iPads as the server serves are connected: this one is turned away
      // without an answer (it is not unpaired) and may try again later.
      logWarning(lcServer(), "an iPad was turned away: too many iPads are connected");
      c.cancel();
      return;
    }
    if (pairing_.hello(c, m)) authorize(c, *m.deviceId);
    return;
  }
  if (!c.authorized) return;
  n_.live->heard();
  if (m.type == "ping") {
    c.lastActivity = clock_.monotonic();
    Message pong("pong");
    pong.value = m.value;
    c.sendLine(pong);
  } else if (m.type == "perms") {
    if (m.value && *m.value == 1)
      perms_.watch(c, loaded_.deck());
    else
      perms_.stop(c);
  } else if (m.type == "deleteTemplate") {
    if (isLocked(n_.live->state())) {
      Message notice("notice");
      notice.error = "Unlock the Mac to delete a template.";
      c.sendLine(notice);
      return;
    }
    handleRequest(c, m, std::nullopt);
  } else if (m.type == "press" || m.type == "set") {
    auto module = findModule(m.id, loaded_.deck().pages);
    if (module) {
      const auto& type = module->type;
      if (type == "display" || type == "displays") {
        handleRequest(c, m, module);
        return;
      }
    }
    if (isLocked(n_.live->state())) return;
    if (module) handleRequest(c, m, module);
  } else if (m.type == "apps" || m.type == "menu" || m.type == "layout" || m.type == "template" ||
             m.type == "saveTemplate") {
    handleRequest(c, m, std::nullopt);
  }
}

// Every authorized request that needs a handler of its own arrives here, after the
// dispatcher applied the authorization and lock rules. Whoever watches sees it first.
void Server::handleRequest(Connection& c, const Message& message, const std::optional<Module>& module) {
  requested.notify(message);
  const auto& type = message.type;
  if ((type == "press" || type == "set") && module)
    presses_.handle(c, message, *module);
  else if (type == "layout")
    layouts_.layout(c, message);
  else if (type == "template")
    layouts_.applyTemplate(c, message);
  else if (type == "saveTemplate")
    layouts_.saveTemplate(c, message);
  else if (type == "deleteTemplate")
    layouts_.deleteTemplate(message);
  else if (type == "apps")
    menus_.apps(c);
  else if (type == "menu")
    menus_.menu(c, message.name);
}

}  // namespace kestrune
