#include <string>
#include <vector>

#include "actions/ShortcutSuggestions.h"
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"

using namespace kestrune::selfcheck;
using namespace kestrune::actions;
using kestrune::MenuEntry;

namespace {

std::vector<std::string> lastTitles(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.path.empty() ? "" : e.path.back());
  return out;
}

}  // namespace

// Which menu commands the shortcuts widget offers, in which order, and the bound on
// recorded use counts.
KESTRUNE_SELFCHECK_GROUP(124, shortcutSuggestionChecks) {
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
}
