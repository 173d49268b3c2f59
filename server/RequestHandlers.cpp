// The handlers of the iPad's requests: presses and sets, layout edits and templates,
// menus, shortcuts and installed applications, the clipboard broadcast and the
// connector offer.
#include "server/Server.h"

namespace kestrune {

// Every authorized request that needs a handler of its own arrives here, after the
// dispatcher applied the authorization and lock rules. Requests without a handler yet
// are reported to whoever watches and then dropped without an answer.
void Server::handleRequest(Connection& c, const Message& message, const std::optional<Module>& module) {
  if (onRequest) onRequest(message);
  if (message.type == "apps") handleApps(c);
  else if (message.type == "menu") handleMenu(c, message.name);
}

}  // namespace kestrune
