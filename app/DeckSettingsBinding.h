#pragma once
// The deck settings pane bound to the running program: the server's consents, the
// stored settings it reads back, the loaded deck's undo copy and reset, and the
// program's dialogs and permissions panel.
#include <filesystem>
#include <functional>

#include "app/DeckBackup.h"
#include "app/DeckSettingsPane.h"
#include "platform/SettingsStore.h"

namespace kestrune {
class Server;
}

namespace kestrune::app {

struct DeckSettingsServices {
  LoadedDeck& deck;
  Server& server;
  platform::SettingsStore& settings;
  DeckBackupDialogs dialogs;
  std::function<void()> openPermissions;
};

// Every reference must outlive the panes made with the result.
DeckSettingsActions deckSettingsActions(const DeckSettingsServices& services);

// Shows a file selected in the desktop's file manager (org.freedesktop.FileManager1),
// else opens its folder.
void revealInFileManager(const std::filesystem::path& file);

}  // namespace kestrune::app
