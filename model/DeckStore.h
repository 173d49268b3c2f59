#pragma once
// deck.json on disk: reading (writing the starter deck when there is none), the old
// button-list format, saving with a one-step undo copy (deck.json.prev), undo, reset to
// the starter deck and replacing the deck by a template, both with a dated backup.
//
// Every write replaces its file atomically. A failed operation leaves deck.json and
// deck.json.prev as they were. Backups never overwrite an existing file.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Deck.h"
#include "model/DeckError.h"

namespace kestrune {

inline constexpr int kOldDeckPageCapacity = 48;

// The largest deck file read: the iPad takes a deck on one line of at most 1 MiB, so a
// usable deck is far smaller even pretty-printed. A larger file is refused unread with
// "deck.json is too large".
inline constexpr std::uintmax_t deckFileLimit = 16u << 20;

// The deck's bytes: UTF-8 JSON, pretty-printed with two-space indents, the keys of every
// object in ascending order, ending with a line break. The same Layout always gives the
// same bytes. Nothing when the deck holds text that is not UTF-8 or a number that is not
// finite.
std::optional<std::string> encodeDeck(const Layout& layout);

// The old format: one page "Desk" of 1×1 keys filled row by row, eight to a row.
// Throws DeckError "old deck has N buttons; one page holds 48" above 48 buttons.
Layout layoutFromButtons(const std::vector<DeckButton>& buttons);

// Reads bytes as the old button list or else as a Layout, then validates. Throws
// DecodeError (not JSON, or not a deck) or DeckError (a broken deck rule).
Layout decodeDeck(const std::string& bytes);

// The deck folder: the new one if it exists, else the old one if it exists, else the new.
std::filesystem::path chooseDeckFolder(const std::filesystem::path& newFolder, const std::filesystem::path& oldFolder,
                                       const std::function<bool(const std::filesystem::path&)>& exists);

// Removes what a save cut short (a killed program, a power cut) leaves in an application
// folder and its "templates" folder: the temporary files of deck.json, deck.json.prev,
// backups and templates, and the undo copy's kept link. Only those names and only
// regular files go; a link of such a name stays. Run at start-up before anything writes
// there. Gives the names removed (each is also logged).
std::vector<std::string> removeLeftoverTempFiles(const std::filesystem::path& appFolder);

// "deck-backup-yyyyMMdd-HHmmss.json" for a moment in local time: Gregorian calendar,
// ASCII digits, whatever the locale.
std::string deckBackupName(std::chrono::system_clock::time_point when);

// The result of a load: the checked deck and the exact bytes it came from, or the text
// of the error that stopped it.
struct DeckLoad {
  std::optional<Layout> layout;
  std::string bytes;
  std::string error;
  bool ok() const { return layout.has_value(); }
};

// The deck files of one application folder.
class DeckStore {
 public:
  explicit DeckStore(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path deckFileURL() const { return folder_ / "deck.json"; }
  std::filesystem::path previousFile() const { return folder_ / "deck.json.prev"; }
  // deck-backup-<now>.json in the folder (the name may be taken already; backups then
  // get " 2", " 3", … before ".json").
  std::filesystem::path deckBackupURL() const;

  // Reads deck.json as it is on disk now; nothing when it is missing or unreadable.
  std::optional<std::string> readDeckBytes() const;

  // True when deck.json on disk is not what was last loaded: both absent is unchanged,
  // one absent is changed, else the bytes are compared (an unreadable file is absent).
  // The editor raises DeckConflict on it; the iPad's edits are rejected.
  bool changedOnDisk(const std::optional<std::string>& loadedBytes) const;

  // Where backups take the current time from (tests fix it).
  void setNow(std::function<std::chrono::system_clock::time_point()> now) { now_ = std::move(now); }

  // Reads deck.json, first writing the starter deck (creating the folder) when there is
  // none. Never throws.
  DeckLoad loadDeck() const;

  // Writes the deck; the old deck.json, if any, becomes deck.json.prev. Does not
  // validate (callers do). Throws DeckFileError or DecodeError (no bytes to write).
  void saveDeck(const Layout& layout) const;

  // Undo: puts deck.json.prev back as deck.json (same bytes) and removes it. Throws
  // DeckFileError, DecodeError or DeckError; an unreadable or invalid copy stays.
  void restorePreviousDeck() const;

  // Moves deck.json aside to a backup (when there is one) and returns the backup path;
  // the next load writes the starter deck. Throws DeckFileError.
  std::filesystem::path resetDeck() const;

  // Applies a template: validates it, backs up deck.json unless loadedBytes (the bytes
  // last loaded) are the untouched starter deck, then saves. Throws DeckError,
  // DeckFileError or DecodeError; nothing changes on failure before the save. Gives the
  // backup's path when one was made.
  std::optional<std::filesystem::path> replaceDeck(const Layout& layout,
                                                   const std::optional<std::string>& loadedBytes) const;

 private:
  std::filesystem::path folder_;
  std::function<std::chrono::system_clock::time_point()> now_;
};

}  // namespace kestrune
