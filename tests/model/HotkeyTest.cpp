/*
 * Checks the text form of keyboard shortcuts and the related value checks. Shortcut text is parsed
 * to a key code with modifier flags, turned into glyphs for display, and produced from a key
 * event; the tables behind these steps are checked for size and for agreement with each other.
 * Further tests cover the accepted system values, the search for control characters, and the media
 * key and modifier tables.
 */
#include <gtest/gtest.h>

#include <set>

#include "model/Hotkey.h"

using namespace kestrune;

namespace {

TEST(Hotkey, ParsesShortcutText) {
  struct Case {
    const char* text;
    std::optional<ParsedHotkey> expected;
  };
  // Text is split at "+" and compared without regard to case, and exactly one piece must be a key:
  // none, as in "cmd+shift", or two, as in "a+b", is refused. Key code 0 is the valid key "a", so
  // failure has to be an empty optional and not a zero.
  const Case cases[] = {
      {"Cmd+Shift+4", ParsedHotkey{21, flagCommand | flagShift}},
      {"cmd+forwarddelete", ParsedHotkey{117, flagCommand}},
      {"ctrl+cmd+q", ParsedHotkey{12, flagControl | flagCommand}},
      {"s+cmd", ParsedHotkey{1, flagCommand}},      // the key need not come last
      {"alt+opt+s", ParsedHotkey{1, flagOption}},   // two names, one flag
      {"cmd+cmd+a", ParsedHotkey{0, flagCommand}},  // a modifier named twice
      {"cmd++s", ParsedHotkey{1, flagCommand}},     // empty pieces are dropped
      {"+cmd+s+", ParsedHotkey{1, flagCommand}},
      {"shift+\\", ParsedHotkey{42, flagShift}},
      {"cmd+`", ParsedHotkey{50, flagCommand}},
      {"f19", ParsedHotkey{80, 0}},
      {"cmd+\xE2\x84\xAA", ParsedHotkey{40, flagCommand}},  // the Kelvin sign lower-cases to "k"
      {"cmd+bogus", std::nullopt},
      {"cmd+shift", std::nullopt},
      {"a+b", std::nullopt},
      {"command+s", std::nullopt},
      {"fn+a", std::nullopt},
      {" cmd+s", std::nullopt},  // a blank belongs to the name it touches
      {"cmd+s ", std::nullopt},
      {"", std::nullopt},
      {"+++", std::nullopt},
      {"capslock", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseHotkey(c.text), c.expected) << c.text;
}

TEST(Hotkey, KeyTableIsComplete) {
  EXPECT_EQ(keyCodes().size(), 97u);
  // The reverse table can only be this large if no two names share a code; a shared one would make
  // it smaller.
  EXPECT_EQ(keyNames().size(), 97u);  // every code occurs once
  for (const auto& [name, code] : keyCodes()) {
    // A bare key name parses with no modifiers, which also shows that no key name collides with a
    // modifier.
    EXPECT_EQ(parseHotkey(name), (ParsedHotkey{code, 0})) << name;
    EXPECT_EQ(keyNames().at(code), name);
  }
  EXPECT_EQ(keyLabels().size(), 21u);
  // A label under a name that is not a key could never be shown.
  for (const auto& [name, label] : keyLabels()) EXPECT_TRUE(keyCodes().count(name)) << name;
}

TEST(Hotkey, DisplayText) {
  struct Case {
    const char* text;
    std::optional<std::string> expected;
  };
  // Modifiers appear as ⌃⌥⇧⌘ whatever order the text has, and "alt" with "opt" gives one glyph.
  // The label for the space key brings its own leading blank, even without a modifier, while "Num
  // 7" follows the glyph directly.
  const Case cases[] = {
      {"cmd+shift+4", "⇧⌘4"},
      {"ctrl+cmd+q", "⌃⌘Q"},
      {"cmd+space", "⌘ Space"},
      {"space", " Space"},
      {"s+cmd", "⌘S"},
      {"alt+opt+s", "⌥S"},
      {"ctrl+num7", "⌃Num 7"},
      {"cmd+numplus", "⌘Num +"},
      {"pageup", "⇞"},
      {"cmd+forwarddelete", "⌘⌦"},
      {"num1", "Num 1"},
      {"f5", "F5"},
      {"cmd+[", "⌘["},
      {"shift+cmd+alt+ctrl+return", "⌃⌥⇧⌘↩"},
      {"Cmd+Shift+Escape", "⇧⌘⎋"},
      {"cmd+bogus", std::nullopt},
      {"cmd", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(hotkeyDisplayText(c.text), c.expected) << c.text;

  using Parts = std::vector<std::string>;
  EXPECT_EQ(hotkeyDisplayParts("cmd+shift+4"), (Parts{"⇧", "⌘", "4"}));
  EXPECT_EQ(hotkeyDisplayParts("f5"), (Parts{"F5"}));
  // Text that does not parse gives no list at all, not an empty one.
  EXPECT_EQ(hotkeyDisplayParts("a+b"), std::nullopt);
}

TEST(Hotkey, TextFromKeyEvent) {
  struct Case {
    std::uint16_t code;
    EventFlags flags;
    std::optional<std::string> expected;
  };
  // The written order is ctrl, alt, cmd, shift, which differs from the glyph order on display. The
  // Fn flag is left out, so Control with the up arrow is plain "ctrl+up". A modifier key pressed
  // alone has no shortcut text.
  const Case cases[] = {
      {21, flagCommand | flagShift, "cmd+shift+4"},
      {12, flagControl | flagCommand, "ctrl+cmd+q"},
      {53, flagCommand | flagOption, "alt+cmd+escape"},
      {126, flagControl | flagFunction, "ctrl+up"},
      {0, flagShift | flagCommand | flagOption | flagControl, "ctrl+alt+cmd+shift+a"},
      {49, 0, "space"},
      {57, flagCommand, std::nullopt},  // Caps Lock
      {55, 0, std::nullopt},            // the Command key itself
      {63, 0, std::nullopt},            // Fn
      {0xFFFF, 0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(hotkeyFromKeyCode(c.code, c.flags), c.expected) << c.code;

  // A recorded shortcut always parses back to the key and modifiers it came from.
  const EventFlags all = flagControl | flagOption | flagCommand | flagShift;
  for (const auto& [code, name] : keyNames()) {
    // Fn is added to the event but not to the expected flags, since the text has no name for it
    // and parsing could not bring it back.
    auto text = hotkeyFromKeyCode(code, all | flagFunction);
    ASSERT_TRUE(text) << name;
    EXPECT_EQ(parseHotkey(*text), (ParsedHotkey{code, all})) << *text;
  }
}

TEST(Hotkey, SystemValues) {
  struct Case {
    std::string value;
    bool valid;
  };
  // Values are case-sensitive. After "folder:" only a listed name is accepted, while after
  // "output:" any text of 1 to 200 characters passes unless it holds a control or format
  // character.
  const Case cases[] = {
      {"micmute", true},
      {"darkmode", true},
      {"Sleep", false},
      {"folder:trash", true},
      {"folder:Trash", false},
      {"folder:", false},
      {"folder:home", false},
      {"output:", false},
      {"output:MacBook Pro Speakers", true},
      {"output:" + std::string(200, 'x'), true},
      {"output:" + std::string(201, 'x'), false},
      // 200 characters of two scalars each still count as 200
      {"output:" +
           [] {
             std::string s;
             // Each pass adds one visible character of three bytes, 600 bytes in all, so a limit
             // counted in bytes or code points would refuse this value.
             for (int i = 0; i < 200; ++i) s += "e\xCC\x81";
             return s;
           }(),
       true},
      {"output:Desk\tSpeakers", false},
      {"output:Desk\xE2\x80\x8BSpeakers", false},  // zero-width space
      {" sleep", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidSystemValue(c.value), c.valid) << c.value;
  EXPECT_EQ(systemValues().size(), 6u);
  EXPECT_EQ(folderNames().size(), 5u);
}

TEST(Hotkey, ControlCharacters) {
  struct Case {
    std::string text;
    bool expected;
  };
  // Format characters count as well because they are invisible in a name, and bytes that are not
  // UTF-8 give true, so a caller that refuses on true refuses them too. Wide and no-break spaces
  // are ordinary text.
  const Case cases[] = {
      {"", false},
      {"plain text", false},
      {"caf\xC3\xA9 \xC2\xA0 \xE3\x80\x80", false},  // é, no-break and ideographic space
      {"a\tb", true},
      {"a\nb", true},
      {"\x7F", true},
      {"\xC2\x85", true},            // U+0085
      {"soft\xC2\xADhyphen", true},  // U+00AD is a format character
      {"\xEF\xBB\xBF", true},        // byte-order mark
      {"\xE2\x80\x8E", true},        // left-to-right mark
      {"bad\xFF", true},             // not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(containsControlCharacter(c.text), c.expected) << c.text;
}

TEST(Hotkey, MediaAndModifierTables) {
  // The type has to match the table's own, comparator included, because maps of different types
  // cannot be compared with ==.
  const std::map<std::string, int, std::less<>> media = {
      {"volumeup", 0}, {"volumedown", 1}, {"brightnessup", 2}, {"brightnessdown", 3},
      {"mute", 7},     {"playpause", 16}, {"next", 17},        {"previous", 18},
  };
  EXPECT_EQ(mediaKeyCodes(), media);
  std::vector<std::string> order;
  for (const auto& g : modifierGlyphs()) order.push_back(g.name);
  // This order is the one the display text follows; "alt" and "opt" stand together as two names
  // for the same flag.
  EXPECT_EQ(order, (std::vector<std::string>{"ctrl", "alt", "opt", "shift", "cmd"}));
}

}  // namespace
