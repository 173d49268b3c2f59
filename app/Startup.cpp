#include "app/Startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>

#include "app/DeckEditor.h"
#include "app/DeckSettingsBinding.h"
#include "app/DesktopServices.h"
#include "app/DesktopShell.h"
#include "app/EditorWiring.h"
#include "app/Migration.h"
#include "app/QuitSignals.h"
#include "app/SettingsWindow.h"
#include "app/SingleInstance.h"
#include "app/StatusMenu.h"
#include "app/TerminalShell.h"
#include "app/Tray.h"
#include "deck/LoadedDeck.h"
#include "model/DeckStore.h"
#include "platform/AppFolder.h"
#include "platform/Logging.h"
#include "platform/MainThread.h"
#include "platform/linux/JsonSettingsStore.h"
#include "platform/linux/LibsecretStore.h"
#include "server/Server.h"

namespace kestrune::app {

namespace {

// Every iPad's connection is a descriptor, and so is much of what the desktop libraries
// open as they work. The soft limit (often 1024) is raised to the hard limit the system
// allows, so that a flood of connections meets the server's own caps long before the
// process runs out.
void raiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) logWarning(lcApp(), "could not raise the limit of open files");
}

// glibc gives each thread that allocates an arena of its own, up to eight per core; the
// program's threads are many (one per service) but each does little, so their own
// arenas are mostly empty pages held. Two arenas serve them all.
void limitAllocatorArenas() { ::mallopt(M_ARENA_MAX, 2); }

}  // namespace

bool noDisplay() { return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"); }

int runApplication(int argc, char** argv) {
  raiseDescriptorLimit();
  limitAllocatorArenas();
  const bool headless = noDisplay();
  std::unique_ptr<QCoreApplication> app;
  if (headless) {
    app = std::make_unique<QCoreApplication>(argc, argv);
  } else {
    auto gui = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    app = std::move(gui);
  }
  QCoreApplication::setApplicationName("Kestrune");

  // Before anything touches the data folder: a second start only hands over.
  SingleInstance instance;
  if (!instance.claim()) return 0;

  platform::JsonSettingsStore::removeLeftovers(platform::JsonSettingsStore::defaultFile());
  platform::JsonSettingsStore settings(platform::JsonSettingsStore::defaultFile());
  // The keyring items move while the program starts; pairing's keyring questions wait
  // for them (below).
  LegacyMigration migration(platform::legacyFolder(), platform::kestruneFolder(),
                            std::make_unique<platform::LibsecretStore>(), settings,
                            [](const char* name) { return std::getenv(name); });
  const auto folder = platform::currentAppFolder();
  removeLeftoverTempFiles(folder);

  DesktopBackends desktop;
  // The desktop shell reads permission states from the server's permissions, which the
  // neighbours own; they exist before any window can ask.
  PermissionsService* permissions = nullptr;
  std::unique_ptr<PanelShell> shell;
  TerminalShell* terminal = nullptr;
  if (headless) {
    auto t = std::make_unique<TerminalShell>();
    terminal = t.get();
    shell = std::move(t);
  } else
    shell = std::make_unique<DesktopShell>([&permissions](const std::string& row) {
      return permissions ? permissions->state(row) : Permissions::State::notAsked;
    });
  PanelShell& shellRef = *shell;
  auto neighbours = makeDesktopServices(desktop, settings, std::move(shell));
  neighbours.secrets = migration.afterKeyring(std::move(neighbours.secrets));
  permissions = neighbours.permissions.get();
  // The deck the server, the editor and the tray follow; it outlives all three.
  LoadedDeck deck(folder);
  Server server(std::move(neighbours), deck, settings, *desktop.workspace);
  QuitSignals quitSignals;

  // The editor window: made by the first "Edit Deck…" and kept for the process.
  DeckEditor deckEditor([&] {
    return makeDeckWindow(EditorWiring{
        .deck = deck,
        .server = server,
        .desktop = desktop,
        .settings = settings,
        .shell = shellRef,
        .openPermissions = [&] { shellRef.showPermissions(permissions->needed(deck.deck())); },
    });
  });

  std::unique_ptr<SettingsWindow> settingsWindow;
  std::unique_ptr<Tray> tray;
  auto openSettings = [&] {
    if (headless) {
      // The terminal has no Settings window; what a user starting the program again
      // there wants is a code to pair with, also after the last one expired.
      logWarning(lcApp(), "asked to open the Settings window, but there is no display: showing a new pairing code");
      server.startPairing();
      return;
    }
    if (!settingsWindow)
      settingsWindow = std::make_unique<SettingsWindow>(SettingsActions{
          .pair = [&server] { server.startPairing(); },
          .forget =
              [&server] {
                server.forgetPairedIPads();
                server.startPairing();
              },
          .more =
              [&deckEditor] {
                auto& window = deckEditor.open();
                if (window.hooks.showSettings) window.hooks.showSettings();
              },
          .confirm = [&shellRef](const std::string& m, const std::string& i, const std::string& f,
                                 const std::string& c) { return shellRef.ask(m, i, f, c); },
      });
    settingsWindow->showWindow();
  };
  instance.onOpenSettings = openSettings;

  if (!headless) {
    tray = std::make_unique<Tray>(
        [&server, &deck] { return statusMenuItems(server.clientCount(), deck.error(), server.permsToAllow()); },
        [&](StatusCommand command) {
          switch (command) {
            case StatusCommand::editDeck:
              deckEditor.open();
              break;
            case StatusCommand::pair:
              server.startPairing();
              break;
            case StatusCommand::permissions: {
              shellRef.showPermissions(permissions->needed(deck.deck()));
              break;
            }
            case StatusCommand::settings:
              openSettings();
              break;
            case StatusCommand::quit:
              QCoreApplication::quit();
              break;
            case StatusCommand::none:
              break;
          }
        });
    tray->start();
  }

  // Without a menu to show it in, a deck that does not load is said on the terminal.
  platform::Subscription deckErrorsShown;
  if (terminal)
    deckErrorsShown = deck.reloaded.subscribe([terminal, &deck](bool) { terminal->deckErrorChanged(deck.error()); });
  deck.reload();
  if (auto error = server.start(QHostAddress::Any, 0)) {
    logWarning(lcApp(), "could not listen for iPads: " + *error);
    if (!headless) shellRef.showMessage("Kestrune cannot accept iPads.", *error, true);
  } else {
    logInfo(lcApp(), "listening for iPads on port " + std::to_string(server.port()));
  }
  server.startPairingUnlessPaired();

  const int status = app->exec();
  // The order of shutting down, once for the whole program: background jobs finish
  // first (a menu press, a system action, a child process), while the services and
  // backends they use are all there; then the locals go in reverse order of making:
  // the windows, the server with its services (each service stops and joins its own
  // worker threads as it goes), then the desktop backends and the settings, and the
  // application object last.
  platform::finishPoolJobs();
  logInfo(lcApp(), "closed down");
  return status;
}

}  // namespace kestrune::app
