#include "actions/MenuKey.h"

#include "actions/MenuWalk.h"
#include "model/Log.h"
#include "platform/AppNameOrder.h"

namespace kestrune::actions {

void openAppAndPressMenuItem(const std::string& name, const std::vector<std::string>& path, MenuApps& apps,
                             const std::function<void(double)>& nap) {
  if (!apps.isRunning(name)) apps.launchAndWait(name);
  for (int i = 1; i <= menuBarChecks; ++i) {
    if (apps.isRunning(name) && apps.menuBar(name)) break;
    if (i < menuBarChecks) nap(menuBarCheckPause);
  }
  if (!apps.isRunning(name)) {
    logLine("menu key: " + name + " is not running");
    return;
  }
  apps.activate(name);
  nap(pressAfterActivatePause);
  if (!pressMenuItem(apps.menuBar(name), path)) {
    std::string line = "menu key: " + name;
    for (const auto& title : path) line += " › " + title;
    logLine(line + " not found");
  }
}

std::vector<std::string> sortedAppNames(const std::vector<std::string>& names) {
  std::vector<std::string> sorted = names;
  platform::sortAppNames(sorted);
  return sorted;
}

}  // namespace kestrune::actions
