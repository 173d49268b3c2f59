#pragma once
// What the server needs of other applications for its menu lists: a running
// application's menu commands, and whether an application shows a window. Every call
// blocks on the other application and runs off the main thread; several calls may run
// at once on different threads. (Pressing a menu command is a press service.)
#include <string>
#include <vector>

#include "actions/MenuWalk.h"
#include "platform/Workspace.h"

namespace kestrune {

class MenuService {
 public:
  virtual ~MenuService() = default;
  // The menu commands of the first regular running application of that shown name; an
  // empty list (not truncated) when none runs or its menus cannot be read.
  virtual actions::MenuRead readMenus(const std::string& name) = 0;
  // True when the application shows at least one window; false when it shows none or
  // that cannot be told.
  virtual bool appHasWindows(const platform::RunningApp& app) = 0;
};

}  // namespace kestrune
