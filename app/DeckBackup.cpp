/*
 * Runs the two deck changes that need the user's consent. Both ask first, let the deck do the work
 * inside a try, and turn an exception into an alert and false. Without an ask function nothing is
 * changed; the alert and reveal functions may be left empty.
 */
#include "app/DeckBackup.h"

#include <exception>

namespace kestrune::app {

bool undoLastChange(LoadedDeck& deck, const DeckBackupDialogs& dialogs) {
  if (!dialogs.ask ||
      !dialogs.ask("Undo the last layout change?",
                   "The deck goes back to how it was before the last edit saved from the iPad.", "Undo", "Cancel"))
    return false;
  try {
    deck.restoreUndoCopy();
  } catch (const std::exception& error) {
    if (dialogs.alert) dialogs.alert(error.what());
    return false;
  }
  return true;
}

bool resetToStarterDeck(LoadedDeck& deck, const DeckBackupDialogs& dialogs) {
  if (!dialogs.ask || !dialogs.ask("Reset to the starter deck?",
                                   "Your current deck.json is kept as a backup next to it.", "Reset", "Cancel"))
    return false;
  std::filesystem::path backup;
  try {
    backup = deck.resetToStarter();
  } catch (const std::exception& error) {
    if (dialogs.alert) dialogs.alert(error.what());
    return false;
  }
  // No deck.json before the reset leaves no backup to show.
  std::error_code missing;
  // This form of exists does not throw, so a failed look at the disk cannot turn a finished reset
  // into an exception.
  if (dialogs.reveal && std::filesystem::exists(backup, missing)) dialogs.reveal(backup);
  return true;
}

}  // namespace kestrune::app
