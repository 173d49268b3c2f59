#include "actions/MenuWalk.h"
#include "selfcheck/SelfCheck.h"

using namespace kestrune::selfcheck;
using kestrune::actions::menuShortcutText;

// The shortcut text of a menu item offered to the iPad.
KESTRUNE_SELFCHECK_GROUP(123, menuShortcutTextChecks) {
  expectEqual(menuShortcutText("t", 0), std::optional<std::string>("⌘T"));
  expectEqual(menuShortcutText("N", 1), std::optional<std::string>("⇧⌘N"));
  expectEqual(menuShortcutText("F", 6), std::optional<std::string>("⌃⌥⌘F"));
  expectEqual(menuShortcutText("X", 8), std::optional<std::string>("X"));
  expectEqual(menuShortcutText(std::nullopt, 0), std::optional<std::string>());
}
