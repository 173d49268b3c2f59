#pragma once
// The editor window as the program builds it: the window over the loaded deck, with its
// inspector, sheets, page settings popover and macro test run, each over the server's
// macros and menus and the program's desktop services.
#include <filesystem>
#include <functional>
#include <memory>

#include "app/DesktopServices.h"
#include "deck/LoadedDeck.h"
#include "editor/window/DeckWindowController.h"
#include "platform/SettingsStore.h"

namespace kestrune {
class Server;
class PanelShell;
}  // namespace kestrune

namespace kestrune::app {

struct EditorWiring {
  LoadedDeck& deck;
  Server& server;
  DesktopBackends& desktop;
  platform::SettingsStore& settings;
  PanelShell& shell;
  // Opens the permissions list (the deck settings pane's button).
  std::function<void()> openPermissions;
  // Whether the library and the inspector offer the computer's sound outputs, which
  // reaches the sound server; the screenshot mode draws the window without them.
  bool offersSoundOutputs = true;
};

// Every reference must outlive the window.
std::unique_ptr<editor::DeckWindowController> makeDeckWindow(const EditorWiring& wiring);

}  // namespace kestrune::app
