/*
 * Keeps the running list and the front application in step and notifies after changing them.
 * bringToFront and activate share one path, but activate launches an unknown application while
 * bringToFront turns it away.
 */
#include "testing/FakeWorkspace.h"

#include <algorithm>

#include "platform/AppNameOrder.h"

namespace kestrune::platform {

std::vector<std::string> FakeWorkspace::installedAppNames() const {
  auto names = installed;
  sortAppNames(names);
  return names;
}

bool FakeWorkspace::bringToFront(const RunningApp& app) {
  reportCall(sink_, "Workspace.bringToFront", Json::array({app.localizedName.value_or("")}));
  if (std::find(running.begin(), running.end(), app) == running.end()) return false;
  activate(app);
  return true;
}

void FakeWorkspace::activate(const std::optional<RunningApp>& app) {
  // Launching first keeps the front application in the running list, and subscribers hear launched
  // before activated.
  if (app && std::find(running.begin(), running.end(), *app) == running.end()) launch(*app);
  front = app;
  activated.notify();
}

void FakeWorkspace::launch(const RunningApp& app) {
  running.push_back(app);
  launched.notify();
}

void FakeWorkspace::terminate(const std::string& bundleId) {
  std::erase_if(running, [&](const RunningApp& a) { return a.bundleId == bundleId; });
  // front is a copy, so erasing from running does not clear it.
  if (front && front->bundleId == bundleId) front.reset();
  terminated.notify();
}

void FakeWorkspace::wake() { woke.notify(); }

}  // namespace kestrune::platform
