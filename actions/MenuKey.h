#pragma once
// A menu key: open the application when it is closed, wait for its menu bar, bring it to
// the front and press the menu item, over the desktop's services.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "actions/ActionPlatform.h"
#include "platform/MenuTree.h"

namespace kestrune::actions {

using platform::MenuElement;
using platform::MenuElementPtr;
using platform::MenuNode;

// How often, and how far apart, the menu bar of a starting application is looked for
// (at most 5 s in all), and the pause between bringing it to the front and the press.
inline constexpr int menuBarChecks = 26;
inline constexpr double menuBarCheckPause = 0.2;
inline constexpr double pressAfterActivatePause = 0.15;

// The first regular running application of that shown name (its localized name, else
// its name); nothing when none runs.
std::optional<platform::RunningApp> runningAppNamed(const std::vector<platform::RunningApp>& apps,
                                                    const std::string& name);

// Runs a menu key; failures are only logged. Blocks, so it runs off the main thread; the
// workspace is asked on the main thread.
void openAppAndPressMenuItem(const std::string& name, const std::vector<std::string>& path,
                             const ActionPlatform& platform, const std::function<void(double)>& nap);

// The names of the running applications for choosing: repeats removed, sorted without
// regard to letter case in the user's language (the order of platform::sortAppNames).
std::vector<std::string> sortedAppNames(const std::vector<std::string>& names);

}  // namespace kestrune::actions
