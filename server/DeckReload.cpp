// Taking in deck.json: the one place where the server's deck changes.
#include <algorithm>

#include "server/Server.h"

namespace kestrune {

void Server::reload() {
  DeckLoad load = store_.loadDeck();
  if (!load.layout) {
    // The previous deck and revision stay in force and are sent again below.
    deckError_ = load.error;
  } else {
    deck_ = std::move(*load.layout);
    deckError_.reset();
    ++rev_;
    // Edits are later compared with exactly the bytes this deck was decoded from; a
    // second read could see a file that changed in between.
    loadedData_ = std::move(load.bytes);

    n_.live->setAppPages(pagesByApp(deck_.pages));
    n_.live->setNeeds(deck_);
    n_.live->applyNeeds();
    n_.live->refresh();

    auto needed = neededRows();
    std::vector<std::string> newlyNeeded;
    for (const auto& row : needed)
      if (!lastNeeded_.count(row)) newlyNeeded.push_back(row);
    lastNeeded_ = std::set<std::string>(needed.begin(), needed.end());

    auto& panel = permsPanel();
    if (panel.isVisible()) panel.setRows(needed);
    if (loadedOnce_) {
      auto ask = std::find_if(newlyNeeded.begin(), newlyNeeded.end(), [&](const std::string& row) {
        return n_.permissions->state(row) == Permissions::State::notAsked;
      });
      if (ask != newlyNeeded.end()) {
        panel.setRows(needed);
        panel.show(*ask);
      }
    }
    sendPerms();

    if (loadedOnce_ && hasClipboardWidget(deck_.pages) && !n_.clipboard->consent()) {
      QPointer<Server> self(this);
      QMetaObject::invokeMethod(
          this,
          [self] {
            if (self) self->offerClipboardHistory();
          },
          Qt::QueuedConnection);
    }
    if (loadedOnce_) offerConnectorIfNeeded();
    loadedOnce_ = true;
  }
  auto targets = clients_;
  for (auto* c : targets) syncClient(*c);
  if (onDeckChange) onDeckChange();
}

// Asks for the clipboard history consent unless an answer was stored since the offer was
// queued (another reload in the same turn asked already), then sends the clipboard.
void Server::offerClipboardHistory() {
  if (n_.clipboard->consent()) return;
  n_.clipboard->askConsent();
  sendClipboard();
}

// The one-time offer of the Claude Code usage connector: made when the deck shows Claude
// usage, no usable usage file is there and Claude is on this computer.
void Server::offerConnectorIfNeeded() {
  if (!usesClaudeAgent(deck_.pages) || settings_.flag("connectorOffered").value_or(false)) return;
  if (n_.agents->hasClaudeUsageFile() || !n_.agents->isInstalled("claude")) return;
  settings_.set("connectorOffered", true);
  QPointer<Server> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (self) self->connectClaudeCode();
      },
      Qt::QueuedConnection);
}

}  // namespace kestrune
