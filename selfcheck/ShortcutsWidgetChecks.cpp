#include <optional>
#include <set>
#include <string>
#include <vector>

#include "actions/ShortcutSuggestions.h"
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"
#include "server/ShortcutPress.h"

using namespace kestrune::selfcheck;
using namespace kestrune::actions;
using kestrune::MenuEntry;
using kestrune::shortcutPressAllowed;

namespace {

std::vector<std::string> lastTitles(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.path.empty() ? "" : e.path.back());
  return out;
}

}  // namespace

// The shortcuts widget: which menu commands it offers, in which order, the bound on
// recorded use counts, its size when the iPad adds one, and which of its presses may
// reach a menu.
KESTRUNE_SELFCHECK_GROUP(124, shortcutsWidgetChecks) {
  const std::vector<MenuEntry> sampleEntries = {
      {{"File", "New Tab"}, "⌃⇧T"},     {{"Edit", "Copy"}, "⌃C"},   {{"View", "Reload"}, "⌃R"},
      {{"View", "Zoom"}, std::nullopt}, {{"Window", "Next"}, "⌃⇥"},
  };
  expectEqual(lastTitles(shortcutSuggestions(sampleEntries, {}, {})),
              std::vector<std::string>{"New Tab", "Reload", "Next"});
  expectEqual(lastTitles(shortcutSuggestions(sampleEntries, {{"View\x1fReload", 3}}, {})),
              std::vector<std::string>{"Reload", "New Tab", "Next"});

  UsageCounts counted;
  for (int i = 0; i < 150; ++i) counted["k" + std::to_string(i)] = i;
  expectEqual(keepMostUsed(counted, 100).size(), std::size_t{100});

  // The iPad may add the widget, but only at its minimum size of 2 by 2 or more.
  auto withShortcuts = [](std::int64_t w, std::int64_t h) {
    auto faces = kestrune::selfcheck::ipad::starterFaces();
    check(faces.size() > 1);
    faces[1].modules.push_back(kestrune::selfcheck::ipad::faceAt("ipad-sc", "shortcuts", 0, 3, w, h));
    return kestrune::selfcheck::ipad::merge(kestrune::starterDeck(), faces);
  };
  auto merged = withShortcuts(4, 3);
  check(merged && kestrune::findModule("ipad-sc", merged->pages).has_value());
  check(!withShortcuts(1, 1).has_value());

  // Which presses of the widget may reach a menu.
  const std::set<std::vector<std::string>> newTabPaths = {{"File", "New Tab"}};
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
