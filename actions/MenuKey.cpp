/*
 * Presses a menu item in another application, starting that application first if needed. The
 * running application is looked up by name again at each stage instead of being kept, because it
 * may appear or quit while this blocks. Once the polling ends, the application is brought to the
 * front, given a moment to settle, and its menu bar is read afresh for the press.
 */
#include "actions/MenuKey.h"

#include "actions/MenuWalk.h"
#include "platform/AppNameOrder.h"
#include "platform/Logging.h"

namespace kestrune::actions {

std::optional<platform::RunningApp> runningAppNamed(const std::vector<platform::RunningApp>& apps,
                                                    const std::string& name) {
  // The localized name is tried across the whole list first, so it wins over an earlier
  // application that matches only by its other name. Entries without a bundle id are passed over
  // in both rounds.
  for (const auto& app : apps)
    if (app.bundleId && app.localizedName == name) return app;
  for (const auto& app : apps)
    if (app.bundleId && app.name == name) return app;
  return std::nullopt;
}

void openAppAndPressMenuItem(const std::string& name, const std::vector<std::string>& path,
                             const ActionPlatform& platform, const std::function<void(double)>& nap) {
  auto running = [&] {
    std::optional<platform::RunningApp> app;
    platform.onMain([&] { app = runningAppNamed(platform.workspace.runningApps(), name); });
    return app;
  };
  auto bar = [&](const std::optional<platform::RunningApp>& app) {
    return app ? platform.menus.menuBar(*app) : nullptr;
  };
  if (!running()) platform.launcher.launchApp(name);  // a failure shows as "not running"
  // 26 checks with 25 pauses of 0.2 s between them make the 5 s limit; there is no pause after the
  // last check.
  for (int i = 1; i <= menuBarChecks; ++i) {
    if (bar(running())) break;
    if (i < menuBarChecks) nap(menuBarCheckPause);
  }
  // Running out of checks isn't an error yet: an application that runs without a menu bar goes on
  // and ends in the "not found" line.
  auto app = running();
  if (!app) {
    logWarning(lcActions(), "menu key: " + name + " is not running");
    return;
  }
  platform.onMain([&] { platform.workspace.bringToFront(*app); });
  nap(pressAfterActivatePause);
  if (!pressMenuItem(bar(app), path)) {
    std::string line = "menu key: " + name;
    for (const auto& title : path) line += " › " + title;
    logWarning(lcActions(), line + " not found");
  }
}

std::vector<std::string> sortedAppNames(const std::vector<std::string>& names) {
  std::vector<std::string> sorted = names;
  platform::sortAppNames(sorted);
  return sorted;
}

}  // namespace kestrune::actions
