/*
 * Creates the Linux backends and builds the server's services over them. The services get
 * references or raw pointers to the backends and to one another, so makeDesktopServices follows
 * their dependencies: the shell, the permissions and the actions come before the feeds, the feeds
 * and the reminder completer before the live engine, and the engine before the presses. The action
 * object is shared by the macros and the server, while the live engine only watches it through a
 * weak pointer.
 */
#include "app/DesktopServices.h"

#include <unistd.h>

#include <cstdlib>

#include "live/AgentUsageRules.h"
#include "platform/AppFolder.h"
#include "platform/MainThread.h"
#include "platform/linux/AtspiMenuReader.h"
#include "platform/linux/AvahiAdvertiser.h"
#include "platform/linux/DesktopLauncher.h"
#include "platform/linux/EdsCalendarStore.h"
#include "platform/linux/GeoClueLocation.h"
#include "platform/linux/LauncherEntryBadges.h"
#include "platform/linux/LibsecretStore.h"
#include "platform/linux/LinuxAccessibilityTrust.h"
#include "platform/linux/LogindSession.h"
#include "platform/linux/MprisPlayers.h"
#include "platform/linux/PortalAppearance.h"
#include "platform/linux/PosixProcessRunner.h"
#include "platform/linux/ProcSystemMeters.h"
#include "platform/linux/ProcessHttpClient.h"
#include "platform/linux/PulseAudioDevices.h"
#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XTestKeyPoster.h"
#include "services/AgentUsageFeed.h"
#include "services/ClipboardFeed.h"
#include "services/DesktopActions.h"
#include "services/DesktopMacros.h"
#include "services/DesktopMenus.h"
#include "services/DesktopPresses.h"
#include "services/LiveEngine.h"
#include "services/QuoteFeed.h"
#include "services/ReminderCompleter.h"
#include "services/SystemPermissions.h"

namespace kestrune::app {

// The calendar store and the sound devices reach their services only when first asked:
// the screenshot mode, which draws the editor and asks neither, starts neither.
DesktopBackends::DesktopBackends() {
  keys = std::make_unique<platform::XTestKeyPoster>();
  menus = std::make_unique<platform::AtspiMenuReader>();
  workspace = std::make_unique<platform::X11Workspace>();
  launcher = std::make_unique<platform::DesktopLauncher>();
  audio = std::make_unique<platform::PulseAudioDevices>();
  players = std::make_unique<platform::MprisPlayers>();
  session = std::make_unique<platform::LogindSession>();
  appearance = std::make_unique<platform::PortalAppearance>();
  processes = std::make_shared<platform::PosixProcessRunner>();
  // Built from the key poster and the menu reader, so both must exist by now.
  trust = std::make_unique<platform::LinuxAccessibilityTrust>(*keys, *menus);
  // The clipboard belongs to a display; without one (or drawn off the screen) it says
  // there is none to read.
  clipboard = std::make_unique<platform::X11Clipboard>();
  http = std::make_unique<platform::ProcessHttpClient>();
  calendar = std::make_unique<platform::EdsCalendarStore>();
  location = std::make_unique<platform::GeoClueLocation>();
  badges = std::make_unique<platform::LauncherEntryBadges>();
  meters = std::make_unique<platform::ProcSystemMeters>();
}

// Members are destroyed in reverse order of declaration, so trust goes before the menus and keys
// it was built from.
DesktopBackends::~DesktopBackends() = default;

Neighbours makeDesktopServices(DesktopBackends& d, platform::SettingsStore& settings,
                               std::unique_ptr<ShellService> shell) {
  auto& clock = platform::SystemClock::shared();
  const char* home = std::getenv("HOME");
  // Held by shared pointer because the macros and n.actions both use this one object; a second one
  // would have its own keep-awake memory, and the live engine would watch only one of them.
  auto actions = services::DesktopActions::create(actions::ActionPlatform{
      .keys = *d.keys,
      .launcher = *d.launcher,
      .audio = *d.audio,
      .players = *d.players,
      .session = *d.session,
      .appearance = *d.appearance,
      .workspace = *d.workspace,
      .menus = *d.menus,
      .processes = *d.processes,
      .runOnMain = platform::runOnMain,
      .runInBackground = platform::runInPool,
      .ownPid = static_cast<std::int64_t>(::getpid()),
  });

  Neighbours n;
  // Moved in first because the clipboard and agent feeds below take *n.shell. Returning n moves
  // the pointers and not the objects they own, so references taken here stay valid.
  n.shell = std::move(shell);
  n.processes = d.processes;
  auto permissions = std::make_unique<services::SystemPermissions>(
      settings, *d.trust, *d.calendar, *d.location,
      [&players = *d.players](const std::string& player) { return players.isInstalled(player); });
  // The book is reached through the concrete type, before the pointer is handed to n. That move
  // leaves the permissions object where it is, so the reference still holds when the engine
  // receives it.
  auto& book = permissions->book();
  n.permissions = std::move(permissions);
  n.macros = std::make_unique<services::DesktopMacros>(actions);
  n.actions = actions;
  n.clipboard = std::make_unique<services::ClipboardFeed>(*d.clipboard, clock, settings, *n.shell);
  n.quotes = std::make_unique<services::QuoteFeed>(*d.http, settings, clock);
  // HOME can be unset, and getenv() then returns null; the paths are built under /nonexistent in
  // that case instead of from a null pointer.
  n.agents = std::make_unique<services::AgentUsageFeed>(
      agentUsagePaths(home ? home : "/nonexistent", platform::kestruneFolder(), platform::legacyFolder()), settings,
      clock, *d.http, *n.shell);
  n.reminders = std::make_unique<services::ReminderCompleter>(*d.calendar);
  // The engine gets plain pointers to n.agents and n.reminders, so both must be assigned before
  // this; earlier, get() would yield null.
  auto engine = std::make_unique<services::LiveEngine>(services::LiveEngine::Sources{
      .session = *d.session,
      .workspace = *d.workspace,
      .audio = *d.audio,
      .players = *d.players,
      .badges = *d.badges,
      .meters = *d.meters,
      .appearance = *d.appearance,
      .location = *d.location,
      .http = *d.http,
      .settings = settings,
      .clock = clock,
      .agents = n.agents.get(),
      .permissionBook = &book,
      .keepAwakeOn =
          [weak = std::weak_ptr<services::DesktopActions>(actions)] {
            // The weak pointer keeps the engine from prolonging the life of the actions. Once they
            // are gone, lock() gives null and keep-awake reads as off.
            auto a = weak.lock();
            return a && a->memory().keepAwake.isOn();
          },
      .calendar = d.calendar.get(),
      .reminders = n.reminders.get(),
  });
  // Taken while the concrete type is still at hand, for the presses' forgetTrackRead callback.
  // That callback holds a bare reference, so it must not be called after n.live is destroyed.
  auto& live = *engine;
  n.live = std::move(engine);
  n.secrets = std::make_unique<platform::LibsecretStore>();
  n.advertiser = std::make_unique<platform::AvahiAdvertiser>();
  n.menus = std::make_shared<services::DesktopMenus>(*d.menus, *d.workspace);
  n.presses = std::make_unique<services::DesktopPresses>(services::PressPlatform{
      .players = *d.players,
      .audio = *d.audio,
      .menus = *d.menus,
      .workspace = *d.workspace,
      .settings = settings,
      .badges = *d.badges,
      .launcher = *d.launcher,
      .forgetTrackRead = [&live] { live.forgetTrackRead(); },
      .runOnMain = nullptr,
  });
  return n;
}

}  // namespace kestrune::app
