#pragma once
// Undoing the last saved change of the deck (deck.json.prev back as deck.json) and
// starting over with the starter deck (deck.json moved to a dated backup), each after
// the user agreed. A failure is shown and leaves the files and the loaded deck as they
// were; success reloads the deck, which syncs the iPads.
#include <filesystem>
#include <functional>
#include <string>

#include "deck/LoadedDeck.h"

namespace kestrune::app {

struct DeckBackupDialogs {
  // Asks; true only for the first button.
  std::function<bool(const std::string& message, const std::string& info, const std::string& first,
                     const std::string& second)>
      ask;
  std::function<void(const std::string& text)> alert;
  // Shows the file in the file manager.
  std::function<void(const std::filesystem::path& file)> reveal;
};

// True when the deck was put back and reloaded.
bool undoLastChange(LoadedDeck& deck, const DeckBackupDialogs& dialogs);
// True when deck.json was moved aside and the starter deck loaded.
bool resetToStarterDeck(LoadedDeck& deck, const DeckBackupDialogs& dialogs);

}  // namespace kestrune::app
