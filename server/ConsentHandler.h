#pragma once
// The features that need the user's say-so: the clipboard history on the iPad, the
// Claude usage, the quote of the day, and the install of the Claude Code usage
// connector, with the offers made after a reload.
#include <optional>
#include <string>

#include "model/Message.h"
#include "server/ServerContext.h"

namespace kestrune {

class ConsentHandler {
 public:
  explicit ConsentHandler(ServerContext& server) : s_(server) {}

  // The clipboard history (or why it does not show), when the deck has the clipboard
  // widget.
  std::optional<Message> clipboardMessage() const;
  // Sends it to every iPad.
  void sendClipboard();
  void toggleClipboardHistory();
  void toggleQuote();
  void toggleClaudeUsage();
  // Asks whether to install the connector, and installs it off the main thread.
  void connectClaudeCode();

  // After a reload that was not the first: the clipboard question when the deck newly
  // shows the clipboard and it was never answered, and the one-time connector offer.
  void offerAfterReload();

 private:
  // Runs a step of this handler from the event loop, if the server is still there.
  void later(void (ConsentHandler::*step)());
  void offerClipboardHistory();
  void offerConnectorIfNeeded();
  void connectorInstalled(bool done, const std::string& commands, const std::string& errorOutput);

  ServerContext& s_;
};

}  // namespace kestrune
