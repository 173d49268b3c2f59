/*
 * Finds a running application by name and reads its menus on the calling thread, hopping to the
 * main thread just for the list of applications.
 */
#include "services/DesktopMenus.h"

#include "actions/MenuKey.h"
#include "actions/MenuWalk.h"
#include "platform/MainThread.h"

namespace kestrune::services {

DesktopMenus::DesktopMenus(platform::MenuReader& reader, platform::Workspace& workspace,
                           actions::MainThreadHop runOnMain)
    : reader_(reader), workspace_(workspace), runOnMain_(std::move(runOnMain)) {
  if (!runOnMain_) runOnMain_ = [](const std::function<void()>& job) { platform::runOnMain(job); };
}

actions::MenuRead DesktopMenus::readMenus(const std::string& name) {
  std::optional<platform::RunningApp> app;
  // The hop has to finish the job before it returns: the job writes to a local by reference, and
  // the next line reads it.
  runOnMain_([&] { app = actions::runningAppNamed(workspace_.runningApps(), name); });
  // No such application running gives an empty result, not an error.
  if (!app) return {};
  return actions::readMenus(reader_.menuBar(*app));
}

bool DesktopMenus::appHasWindows(const platform::RunningApp& app) { return reader_.hasWindows(app); }

}  // namespace kestrune::services
