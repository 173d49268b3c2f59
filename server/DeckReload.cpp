// Following the loaded deck: a deck taken in reaches the live state, the permission watch
// and the offers, and every iPad is synced after any reload, also a failed one.
#include "server/Server.h"

namespace kestrune {

void Server::deckReloaded(bool taken) {
  if (taken) {
    const Layout& deck = loaded_.deck();
    n_.live->setAppPages(pagesByApp(deck.pages));
    n_.live->setNeeds(deck);
    // Before the start nobody reads the live state, so its feeds and readers stay off
    // (a run that never starts, the screenshot mode, reaches no desktop service for it).
    if (liveStarted_) {
      n_.live->applyNeeds();
      n_.live->refresh();
    }

    perms_.deckLoaded(deck, !loadedOnce_);
    if (loadedOnce_) consents_.offerAfterReload();
    loadedOnce_ = true;
  }
  // After a failed load the previous deck and revision stay in force and are sent again.
  syncClients(pool_.clients());
}

}  // namespace kestrune
