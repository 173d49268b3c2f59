#include "testing/FakeDesktop.h"

#include <unistd.h>

#include "services/DesktopActions.h"
#include "services/DesktopMacros.h"
#include "services/DesktopMenus.h"
#include "services/DesktopPresses.h"

namespace kestrune::platform {

FakeDesktop::FakeDesktop(const CallSink& sink)
    : keys(sink),
      launcher(sink),
      audio(sink),
      players(sink),
      session(sink),
      appearance(sink),
      workspace(sink),
      menus(sink),
      processes(sink),
      otherPresses(sink ? sink : CallSink([](const std::string&, const Json&) {})),
      sink(sink) {}

actions::ActionPlatform FakeDesktop::platform() {
  return actions::ActionPlatform{
      .keys = keys,
      .launcher = launcher,
      .audio = audio,
      .players = players,
      .session = session,
      .appearance = appearance,
      .workspace = workspace,
      .menus = menus,
      .processes = processes,
      .runOnMain = nullptr,
      .runInBackground = nullptr,
      .ownPid = static_cast<std::int64_t>(::getpid()),
  };
}

void addDesktopServices(Neighbours& neighbours, FakeDesktop& desktop, SettingsStore& settings) {
  auto actions = services::DesktopActions::create(desktop.platform());
  neighbours.macros = std::make_unique<services::DesktopMacros>(actions);
  neighbours.actions = actions;
  neighbours.menus = std::make_shared<services::DesktopMenus>(desktop.menus, desktop.workspace);
  neighbours.presses = std::make_unique<services::DesktopPresses>(services::PressPlatform{
      .players = desktop.players,
      .audio = desktop.audio,
      .menus = desktop.menus,
      .workspace = desktop.workspace,
      .settings = settings,
      .others = desktop.otherPresses,
      .forgetTrackRead = [sink = desktop.sink] { reportCall(sink, "Live.forgetTrackRead"); },
      .runOnMain = nullptr,
  });
}

}  // namespace kestrune::platform
