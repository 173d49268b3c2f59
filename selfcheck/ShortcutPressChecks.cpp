/*
 * Runs a table of presses through shortcutPressAllowed, with Safari as the pressed application and
 * false as the last argument in each call.
 */
#include <set>
#include <string>
#include <vector>

#include "selfcheck/SelfCheck.h"
#include "server/ShortcutPress.h"

using namespace kestrune;
using namespace kestrune::selfcheck;

// Which presses of the shortcuts widget may reach a menu.
KESTRUNE_SELFCHECK_GROUP(124, shortcutPressChecks) {
  const std::set<std::vector<std::string>> newTabPaths = {{"File", "New Tab"}};
  // Only the first row is allowed. The others are refused for another application in front, a path
  // outside the offered set, and no offer at all.
  struct Case {
    std::optional<std::string> offeredApp;
    std::set<std::vector<std::string>> offeredPaths;
    std::string front;
    std::vector<std::string> path;
    bool allowed;
  } cases[] = {
      {"Safari", newTabPaths, "Safari", {"File", "New Tab"}, true},
      {"Safari", newTabPaths, "Terminal", {"File", "New Tab"}, false},
      {"Safari", newTabPaths, "Safari", {"File", "Close"}, false},
      {std::nullopt, {}, "Safari", {"File", "New Tab"}, false},
  };
  for (const auto& c : cases)
    expectEqual(shortcutPressAllowed(c.offeredApp, c.offeredPaths, c.front, "Safari", c.path, false), c.allowed);
}
