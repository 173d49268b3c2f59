#pragma once
// The errors of the deck rules. Their text is what the user sees, unchanged.
#include <stdexcept>
#include <string>

namespace kestrune {

// A broken deck rule (validation, the action check, the old file format, edits). The
// message is the whole user-facing text; `what()` gives the same text.
class DeckError : public std::runtime_error {
 public:
  explicit DeckError(const std::string& message) : std::runtime_error(message) {}
  std::string errorDescription() const { return what(); }
};

// deck.json changed on disk under an edit made in the editor window: the bytes on disk
// are not the bytes the server last loaded.
class DeckConflict : public std::runtime_error {
 public:
  DeckConflict() : std::runtime_error("deck.json changed on disk") {}
};

// A file operation of the deck store failed; the text names the file and the system's
// reason.
class DeckFileError : public std::runtime_error {
 public:
  explicit DeckFileError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kestrune
