#pragma once
// A menu key: open the application when it is closed, wait for its menu bar, bring it to
// the front and press the menu item, over the service that finds and drives applications.
#include <functional>
#include <string>
#include <vector>

#include "platform/MenuTree.h"

namespace kestrune::actions {

using platform::MenuElement;
using platform::MenuElementPtr;
using platform::MenuNode;

class MenuApps {
 public:
  virtual ~MenuApps() = default;
  // True when a regular application of that shown name runs.
  virtual bool isRunning(const std::string& name) = 0;
  // Starts the application and waits for the launcher to end; a failure is ignored.
  virtual void launchAndWait(const std::string& name) = 0;
  // The application's menu bar; none when it does not run or the bar cannot be read.
  virtual MenuElementPtr menuBar(const std::string& name) = 0;
  // Brings the application to the front (on the main thread, waited for).
  virtual void activate(const std::string& name) = 0;
};

// How often, and how far apart, the menu bar of a starting application is looked for
// (at most 5 s in all), and the pause between bringing it to the front and the press.
inline constexpr int menuBarChecks = 26;
inline constexpr double menuBarCheckPause = 0.2;
inline constexpr double pressAfterActivatePause = 0.15;

// Runs a menu key; failures are only logged. Blocks, so it runs off the main thread.
void openAppAndPressMenuItem(const std::string& name, const std::vector<std::string>& path, MenuApps& apps,
                             const std::function<void(double)>& nap);

// The names of the running applications for choosing: repeats removed, sorted without
// regard to letter case in the user's language (the order of platform::sortAppNames).
std::vector<std::string> sortedAppNames(const std::vector<std::string>& names);

}  // namespace kestrune::actions
