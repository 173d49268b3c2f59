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
    // Before the start nobody reads the live state, so its feeds and readers stay off
    // (a run that never starts, the screenshot mode, reaches no desktop service for it).
    if (liveStarted_) {
      n_.live->applyNeeds();
      n_.live->refresh();
    }

    perms_.deckLoaded(deck_, !loadedOnce_);
    if (loadedOnce_) consents_.offerAfterReload();
    loadedOnce_ = true;
  }
  syncClients(pool_.clients());
  deckChanged.notify();
}

// Both the revision the iPad worked from and the file's bytes must still be current, so
// an edit made on the computer meanwhile is never overwritten.
bool Server::deckCurrent(const Message& m) const {
  return m.rev && *m.rev == rev_ && !store_.changedOnDisk(loadedData_);
}

}  // namespace kestrune
