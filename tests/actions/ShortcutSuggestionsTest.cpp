/*
 * Checks which menu entries shortcutSuggestions offers and in what order. Entries without a
 * shortcut, with a common Control shortcut or with a left-out path drop out. Those that remain
 * come by use count, highest first, and then in menu order.
 */
#include <gtest/gtest.h>

#include "actions/ShortcutSuggestions.h"

using namespace kestrune::actions;
using kestrune::MenuEntry;
using Path = std::vector<std::string>;

namespace {

// Four of these seven can be offered: Zoom has no shortcut, while Copy and Redo have common ones.
const std::vector<MenuEntry> sampleEntries = {
    {{"File", "New Tab"}, "⌃⇧T"}, {{"Edit", "Copy"}, "⌃C"},         {{"Edit", "Duplicate"}, "⌃D"},
    {{"View", "Reload"}, "⌃R"},   {{"View", "Zoom"}, std::nullopt}, {{"Window", "Next"}, "⌃⇥"},
    {{"Edit", "Redo"}, "⌃⇧Z"},
};

std::vector<std::string> lastTitles(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.path.back());
  return out;
}

TEST(ShortcutSuggestions, OrderAndFilters) {
  struct Case {
    const char* name;
    UsageCounts counts;
    std::set<Path> leaveOut;
    std::vector<std::string> expected;
  };
  // A count's key is the menu path joined with \x1f. The literal is split before "Duplicate" and
  // "Copy" because D and C are hex digits and would otherwise be read as part of the escape.
  const std::vector<Case> cases = {
      {"menu order without counts", {}, {}, {"New Tab", "Duplicate", "Reload", "Next"}},
      {"used first", {{"View\x1fReload", 3}}, {}, {"Reload", "New Tab", "Duplicate", "Next"}},
      {"7 before 5, unused in menu order",
       {{"Window\x1fNext", 5},
        {"Edit\x1f"
         "Duplicate",
         7}},
       {},
       {"Duplicate", "Next", "New Tab", "Reload"}},
      {"hidden even when used", {{"View\x1fReload", 30}}, {{"View", "Reload"}}, {"New Tab", "Duplicate", "Next"}},
      {"common shortcut never offered",
       {{"Edit\x1f"
         "Copy",
         99}},
       {},
       {"New Tab", "Duplicate", "Reload", "Next"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lastTitles(shortcutSuggestions(sampleEntries, c.counts, c.leaveOut)), c.expected) << c.name;
  }
  // Only the Control forms are the common ones: the same letters with Super are offered.
  const std::vector<MenuEntry> super = {{{"Edit", "Copy"}, "⌘C"}, {{"Edit", "Redo"}, "⇧⌘Z"}, {{"Edit", "Paste"}, "⌃V"}};
  EXPECT_EQ(lastTitles(shortcutSuggestions(super, {}, {})), (std::vector<std::string>{"Copy", "Redo"}));
  // Entries come back unchanged.
  auto first = shortcutSuggestions(sampleEntries, {}, {}).front();
  // Compares the whole entry, since lastTitles would hide a changed shortcut or parent menu.
  EXPECT_EQ(first, sampleEntries.front());
}

}  // namespace
