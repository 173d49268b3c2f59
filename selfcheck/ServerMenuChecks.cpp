// The shortcuts widget: which presses go ahead, given what the last list offered and
// which application is in front.
#include "selfcheck/SelfCheck.h"
#include "server/MenuOffers.h"

namespace kestrune::selfcheck {

KESTRUNE_SELFCHECK_GROUP(124, shortcutPressChecks) {
  using Path = std::vector<std::string>;
  const std::set<Path> newTabPaths = {{"File", "New Tab"}};
  struct Case {
    std::optional<std::string> offeredApp;
    std::optional<std::set<Path>> offeredPaths;
    std::string front, app;
    Path path;
    bool allowed;
  };
  const Case cases[] = {
      {"Safari", newTabPaths, "Safari", "Safari", {"File", "New Tab"}, true},
      {"Safari", newTabPaths, "Terminal", "Safari", {"File", "New Tab"}, false},
      {"Safari", newTabPaths, "Safari", "Safari", {"File", "Close"}, false},
      {std::nullopt, std::nullopt, "Safari", "Safari", {"File", "New Tab"}, false},
  };
  for (const auto& c : cases)
    expectEqual(shortcutPressAllowed(c.offeredApp, c.offeredPaths, c.front, c.app, c.path, false), c.allowed);
}

}  // namespace kestrune::selfcheck
