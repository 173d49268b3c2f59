// The handlers of the iPad's requests: presses and sets, layout edits and templates,
// menus, shortcuts and installed applications, the clipboard broadcast and the
// connector offer.
#include "server/Server.h"

namespace kestrune {

// Every authorized request that needs a handler of its own arrives here, after the
// dispatcher applied the authorization and lock rules. The handlers are not built yet:
// the request is reported to whoever watches and then dropped without an answer.
void Server::handleRequest(Connection& c, const Message& message, const std::optional<Module>& module) {
  if (onRequest) onRequest(message);
}

// The "clipboard" broadcast. Not built yet: nothing is sent.
void Server::sendClipboard() {}

// The "shortcuts" broadcast. Not built yet: nothing is sent.
void Server::sendShortcuts() {}

// Asking to install the Claude Code usage connector. Not built yet: the offer is only
// reported to whoever watches.
void Server::connectClaudeCode() {
  if (onRequest) onRequest(Message("connectClaudeCode"));
}

}  // namespace kestrune
