#pragma once
// The menu service: another application's menu commands read through the menu reader
// and walked by the menu rules with their limits, and whether it shows a window. Safe to
// call on several threads at once; the workspace is asked on the main thread.
#include <functional>

#include "actions/ActionPlatform.h"
#include "platform/MenuReader.h"
#include "platform/Workspace.h"
#include "services/MenuService.h"

namespace kestrune::services {

class DesktopMenus : public MenuService {
 public:
  // runOnMain: how the workspace is reached from a worker (by default platform::runOnMain).
  DesktopMenus(platform::MenuReader& reader, platform::Workspace& workspace,
               actions::MainThreadHop runOnMain = nullptr);
  actions::MenuRead readMenus(const std::string& name) override;
  bool appHasWindows(const platform::RunningApp& app) override;

 private:
  platform::MenuReader& reader_;
  platform::Workspace& workspace_;
  actions::MainThreadHop runOnMain_;
};

}  // namespace kestrune::services
