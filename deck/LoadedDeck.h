#pragma once
// The deck the program runs on: what was last taken in from deck.json, its revision, the
// exact bytes it was decoded from and the error of a file that did not load. Every change
// of the deck on disk that the program makes goes through here (the save with its undo
// copy deck.json.prev, a template, the undo copy put back, the reset), and each is
// followed by a reload that the listeners hear: the server syncs the iPads, the editor
// window and the tray follow. Main thread only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "model/Deck.h"
#include "model/DeckStore.h"
#include "platform/Subscribers.h"

namespace kestrune {

class LoadedDeck {
 public:
  // The deck files of an application folder; nothing is read before the first reload.
  explicit LoadedDeck(std::filesystem::path appFolder);
  LoadedDeck(const LoadedDeck&) = delete;
  LoadedDeck& operator=(const LoadedDeck&) = delete;

  // The deck in force: empty until a file first loads, then the last one that did.
  const Layout& deck() const { return deck_; }
  // Goes up by one with every deck taken in; a failed load leaves it.
  std::int64_t rev() const { return rev_; }
  // Why deck.json did not load at the last reload; nothing after one that did.
  const std::optional<std::string>& error() const { return error_; }
  // The bytes the deck in force was decoded from; nothing until a file first loads.
  const std::optional<std::string>& bytes() const { return bytes_; }
  // The untouched starter deck is in force.
  bool isStarter() const;

  const std::filesystem::path& folder() const { return store_.folder(); }
  const DeckStore& files() const { return store_; }
  // Where backups take their time from (tests fix it).
  DeckStore& files() { return store_; }

  // deck.json on disk is no longer the file the deck in force came from (another
  // program, or the user, changed it).
  bool changedOnDisk() const { return store_.changedOnDisk(bytes_); }
  // An edit made from that revision may be written: it is the revision in force and the
  // file on disk is still the one it came from.
  bool current(const std::optional<std::int64_t>& rev) const { return rev && *rev == rev_ && !changedOnDisk(); }
  // There is an undo copy to put back.
  bool hasUndoCopy() const;

  // Takes in deck.json as it is now (writing the starter deck when there is none). A
  // file that does not load leaves the deck, its revision and bytes in force and says
  // why in error(). Either way the listeners hear of it. True when a deck was taken in.
  bool reload();

  // Each of these changes deck.json and then reloads. They throw (DeckError,
  // DeckFileError, DecodeError) when the files could not be changed; deck.json, its
  // undo copy and the deck in force are then as they were, and nothing is reloaded.
  //
  // Validates the deck and writes it; the old deck.json becomes the undo copy.
  void save(const Layout& deck);
  // Writes a template's deck, backing up a deck the user made first (see
  // DeckStore::replaceDeck). Gives the backup's path when one was made.
  std::optional<std::filesystem::path> replace(const Layout& deck);
  // Puts the undo copy back as deck.json.
  void restoreUndoCopy();
  // Moves deck.json aside to a dated backup, so the starter deck loads; gives its path.
  std::filesystem::path resetToStarter();

  // After every reload, once the deck, revision and error are updated: true when a deck
  // was taken in, false when the file failed (error() says why). Listeners are called in
  // the order they subscribed; the server subscribes first and has synced the iPads
  // before the others hear.
  platform::Subscribers<bool> reloaded;

 private:
  DeckStore store_;
  Layout deck_;
  std::int64_t rev_ = 0;
  std::optional<std::string> error_;
  std::optional<std::string> bytes_;
};

}  // namespace kestrune
