/*
 * Wires the program's real services to a set of fakes, or to backends chosen by the caller, and
 * hands them to the neighbours. The backends travel as references in a DesktopBackends, from which
 * the action platform and each service take what they need. The order of construction matters: the
 * live engine comes last because it borrows the agent feed, the reminder completer and the
 * permission book made before it. It is then wrapped so that the desktop can drive it while the
 * neighbours own it.
 */
#include "testing/FakeDesktop.h"

#include "services/AgentUsageFeed.h"
#include "services/ClipboardFeed.h"
#include "services/DesktopActions.h"
#include "services/DesktopMacros.h"
#include "services/DesktopMenus.h"
#include "services/DesktopPresses.h"
#include "services/QuoteFeed.h"
#include "services/ReminderCompleter.h"
#include "services/SystemPermissions.h"
#include "testing/ReportingLive.h"

namespace kestrune::platform {

// Each fake named here gets its own copy of the sink. The quiet wrappers declared in the struct
// refer to fakes held by the base, which C++ constructs before the members.
FakeDesktop::FakeDesktop(const CallSink& sink)
    : ActionDesktop{FakeKeyPoster(sink),    FakeLauncher(sink),   FakeAudioDevices(sink),
                    FakeMediaPlayers(sink), FakeSession(sink),    FakeAppearance(sink),
                    FakeWorkspace(sink),    FakeMenuReader(sink), FakeProcessRunner(sink)},
      clipboard(sink),
      http(sink),
      calendar(sink),
      location(sink),
      sink(sink) {}

DesktopBackends FakeDesktop::backends() {
  return DesktopBackends{
      .keys = keys,
      .launcher = launcher,
      .audio = audio,
      .players = players,
      .session = session,
      .appearance = appearance,
      .workspace = workspace,
      .menus = menus,
      .processes = processes,
      .trust = trust,
      .badges = badges,
      .http = http,
      .calendar = calendar,
      .location = location,
      .clipboard = clipboard,
  };
}

// With reference types as template arguments, the temporary ActionDesktop binds to the backends
// already held here instead of making its own.
actions::ActionPlatform DesktopBackends::platform() const {
  return selfcheck::ActionDesktop<KeyPoster&, Launcher&, AudioDevices&, MediaPlayers&, Session&, Appearance&,
                                  Workspace&, MenuReader&, ProcessRunner&>{
      keys, launcher, audio, players, session, appearance, workspace, menus, processes}
      .platform();
}

// The DesktopBackends made here lasts only for the call, but its references name fakes inside
// `desktop`, which live on.
void addDesktopServices(Neighbours& neighbours, FakeDesktop& desktop, SettingsStore& settings) {
  addDesktopServices(neighbours, desktop, desktop.backends(), settings);
}

void addDesktopServices(Neighbours& neighbours, FakeDesktop& desktop, const DesktopBackends& backends,
                        SettingsStore& settings) {
  // The macros and the neighbours share this one object, so a macro and a single action work on
  // the same action memory.
  auto actions = services::DesktopActions::create(backends.platform());
  neighbours.macros = std::make_unique<services::DesktopMacros>(actions);
  neighbours.actions = actions;
  neighbours.menus = std::make_shared<services::DesktopMenus>(backends.menus, backends.workspace);
  neighbours.presses = std::make_unique<services::DesktopPresses>(services::PressPlatform{
      .players = backends.players,
      .audio = backends.audio,
      .menus = backends.menus,
      .workspace = backends.workspace,
      .settings = settings,
      .badges = backends.badges,
      .launcher = backends.launcher,
      .forgetTrackRead = [sink = desktop.sink] { reportCall(sink, "Live.forgetTrackRead"); },
      .runOnMain = nullptr,
  });
  // Dereferenced without a check, so the shell must be set before this call.
  auto& shell = *neighbours.shell;
  // The fakes answer at once: their rows follow what a test sets without a worker between.
  auto permissions = std::make_unique<services::SystemPermissions>(
      settings, backends.trust, backends.calendar, backends.location,
      [&players = backends.players](const std::string& player) { return players.isInstalled(player); },
      services::SystemPermissions::Reads::inPlace);
  // Taken before the pointer is moved. The move hands over ownership but leaves the object where
  // it is, so the reference stays good for the engine below.
  auto& book = permissions->book();
  neighbours.permissions = std::move(permissions);
  neighbours.clipboard = std::make_unique<services::ClipboardFeed>(backends.clipboard, desktop.clock, settings, shell);
  // Quote days follow the real date, as the server's refreshes do.
  neighbours.quotes = std::make_unique<services::QuoteFeed>(backends.http, settings, SystemClock::shared());
  neighbours.agents =
      std::make_unique<services::AgentUsageFeed>(desktop.agentPaths, settings, desktop.clock, backends.http, shell);
  neighbours.reminders = std::make_unique<services::ReminderCompleter>(backends.calendar);
  // Comparing addresses tells whether a backend is the desktop's own fake. Only then is its quiet
  // wrapper used; a chosen backend is read directly. The agents and reminders go in as raw
  // pointers, so both must already exist and must outlive the engine.
  auto engine = std::make_unique<services::LiveEngine>(services::LiveEngine::Sources{
      .session = backends.session,
      .workspace = backends.workspace,
      // The engine's reads of the fakes are not reported: they would drown the calls.
      .audio = &backends.audio == &desktop.audio ? static_cast<AudioDevices&>(desktop.quietAudio) : backends.audio,
      .players =
          &backends.players == &desktop.players ? static_cast<MediaPlayers&>(desktop.quietPlayers) : backends.players,
      .badges = backends.badges,
      .meters = desktop.meters,
      .appearance = &backends.appearance == &desktop.appearance ? static_cast<Appearance&>(desktop.quietAppearance)
                                                                : backends.appearance,
      .location = backends.location,
      .http = desktop.artworkHttp ? *desktop.artworkHttp : backends.http,
      .settings = settings,
      .clock = desktop.liveClock,
      .agents = neighbours.agents.get(),
      .permissionBook = &book,
      .keepAwakeOn =
          [weak = std::weak_ptr<services::DesktopActions>(actions)] {
            // The weak pointer keeps the engine from prolonging the life of the actions; once they
            // are gone, keep-awake reads as off.
            auto a = weak.lock();
            return a && a->memory().keepAwake.isOn();
          },
      .artworkHost = desktop.artworkHost,
      .calendar = &backends.calendar,
      // The fake calendar's days follow the engine's clock; a real one's the real date.
      .wallClock = &backends.calendar == &desktop.calendar ? static_cast<const Clock*>(&desktop.liveClock)
                                                           : &SystemClock::shared(),
      .reminders = neighbours.reminders.get(),
  });
  // The desktop keeps a plain pointer, taken before ownership moves to the neighbours, so
  // `desktop.live` is valid only while they hold this object.
  auto live = std::make_unique<testing::ReportingLive>(std::move(engine), desktop.sink);
  desktop.live = live.get();
  neighbours.live = std::move(live);
}

}  // namespace kestrune::platform
