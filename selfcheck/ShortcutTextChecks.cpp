// Keyboard-shortcut text: parsing into key code and modifier flags, and the glyph text
// shown to the user.
#include "model/Hotkey.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {
namespace {

KESTRUNE_SELFCHECK_GROUP(102, shortcutTextChecks) {
  // Matched without regard to case; the flags must be exactly Command and Shift.
  auto parsed = parseHotkey("Cmd+Shift+4");
  check(parsed.has_value());
  expectEqual(parsed->keyCode, 21);
  expectEqual(parsed->flags, flagCommand | flagShift);

  check(!parseHotkey("cmd+bogus"));  // a key name the table lacks
  check(!parseHotkey("cmd+shift"));  // no key
  check(!parseHotkey("a+b"));        // two keys

  expectEqual(hotkeyDisplayText("cmd+shift+4"), std::optional<std::string>("⇧⌘4"));
  expectEqual(hotkeyDisplayText("ctrl+cmd+q"), std::optional<std::string>("⌃⌘Q"));
  expectEqual(hotkeyDisplayText("cmd+space"), std::optional<std::string>("⌘ Space"));
  check(!hotkeyDisplayText("cmd+bogus"));
}

}  // namespace
}  // namespace kestrune::selfcheck
