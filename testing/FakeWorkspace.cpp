#include "testing/FakeWorkspace.h"

#include <algorithm>

#include "platform/AppNameOrder.h"

namespace kestrune::platform {

namespace {
void fire(const std::function<void()>& f) {
  if (f) f();
}
}  // namespace

std::vector<std::string> FakeWorkspace::installedAppNames() const {
  auto names = installed;
  sortAppNames(names);
  return names;
}

std::optional<std::string> FakeWorkspace::launchApp(const std::string& name) {
  launched.push_back(name);
  if (launchError) return launchError;
  if (std::find(installed.begin(), installed.end(), name) == installed.end())
    return "no installed application is called \"" + name + "\"";
  return std::nullopt;
}

void FakeWorkspace::activate(const std::optional<RunningApp>& app) {
  if (app && std::find(running.begin(), running.end(), *app) == running.end()) launch(*app);
  front = app;
  fire(onActivate);
}

void FakeWorkspace::launch(const RunningApp& app) {
  running.push_back(app);
  fire(onLaunch);
}

void FakeWorkspace::terminate(const std::string& bundleId) {
  std::erase_if(running, [&](const RunningApp& a) { return a.bundleId == bundleId; });
  if (front && front->bundleId == bundleId) front.reset();
  fire(onTerminate);
}

void FakeWorkspace::wake() { fire(onWake); }

}  // namespace kestrune::platform
