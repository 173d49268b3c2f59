// The handlers of the iPad's requests: presses and sets, layout edits and templates,
// menus, shortcuts and installed applications, the clipboard broadcast and the
// connector offer.
#include "server/Server.h"

namespace kestrune {

// Every authorized request that needs a handler of its own arrives here, after the
// dispatcher applied the authorization and lock rules. Whoever watches sees it first.
void Server::handleRequest(Connection& c, const Message& message, const std::optional<Module>& module) {
  if (onRequest) onRequest(message);
  const auto& type = message.type;
  if ((type == "press" || type == "set") && module)
    PressHandlers::handle(*this, c, message, *module);
  else if (type == "layout")
    LayoutHandlers::layout(*this, c, message);
  else if (type == "template")
    LayoutHandlers::applyTemplate(*this, c, message);
  else if (type == "saveTemplate")
    LayoutHandlers::saveTemplate(*this, c, message);
  else if (type == "deleteTemplate")
    LayoutHandlers::deleteTemplate(*this, message);
  else if (type == "apps")
    handleApps(c);
  else if (type == "menu")
    handleMenu(c, message.name);
}

}  // namespace kestrune
