#pragma once
// The menus of other applications. On Linux AT-SPI over D-Bus: the menu bar of a running
// application, read and pressed like the Accessibility API on the Mac. Every call blocks
// on the other application: never on the main thread; several may run at once.
#include <string>

#include "platform/MenuTree.h"
#include "platform/Workspace.h"

namespace kestrune::platform {

class MenuReader {
 public:
  virtual ~MenuReader() = default;
  // True when the accessibility bus can be reached (menus can be read at all).
  virtual bool available() const = 0;
  // The menu bar of that running application as a tree whose elements read lazily and
  // press with the item's own action; nothing when it has none or it cannot be read.
  // The walk's limits, the skipped menus and the shortcut texts are the caller's rules
  // (actions/MenuWalk.h).
  virtual MenuElementPtr menuBar(const RunningApp& app) = 0;
  // True when the application shows at least one window; false when it shows none or
  // that cannot be told.
  virtual bool hasWindows(const RunningApp& app) = 0;
};

}  // namespace kestrune::platform
