#include "deck/LoadedDeck.h"

#include <system_error>

#include "model/StarterDeck.h"

namespace kestrune {

LoadedDeck::LoadedDeck(std::filesystem::path appFolder) : store_(std::move(appFolder)) {}

bool LoadedDeck::isStarter() const { return isStarterDeck(bytes_); }

bool LoadedDeck::hasUndoCopy() const {
  std::error_code missing;
  return std::filesystem::exists(store_.previousFile(), missing);
}

bool LoadedDeck::reload() {
  DeckLoad load = store_.loadDeck();
  const bool taken = load.ok();
  if (!taken) {
    error_ = std::move(load.error);
  } else {
    deck_ = std::move(*load.layout);
    error_.reset();
    ++rev_;
    // Edits are later compared with exactly the bytes this deck was decoded from; a
    // second read could see a file that changed in between.
    bytes_ = std::move(load.bytes);
  }
  reloaded.notify(taken);
  return taken;
}

void LoadedDeck::save(const Layout& deck) {
  deck.validate();
  store_.saveDeck(deck);
  reload();
}

std::optional<std::filesystem::path> LoadedDeck::replace(const Layout& deck) {
  auto backup = store_.replaceDeck(deck, bytes_);
  reload();
  return backup;
}

void LoadedDeck::restoreUndoCopy() {
  store_.restorePreviousDeck();
  reload();
}

std::filesystem::path LoadedDeck::resetToStarter() {
  auto backup = store_.resetDeck();
  reload();
  return backup;
}

}  // namespace kestrune
