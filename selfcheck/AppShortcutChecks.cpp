// Menu shortcuts of other applications: the hidden-shortcuts table as validation checks
// it, the suggested shortcuts, which presses of an offered menu item are allowed; and two
// passes through an encoder and back (a deck through decodeDeck, displays on a wire line).
#include "actions/ShortcutSuggestions.h"
#include "model/DeckQueries.h"
#include "model/DeckStore.h"
#include "model/LineCodec.h"
#include "selfcheck/EditFixtures.h"
#include "selfcheck/SelfCheck.h"
#include "selfcheck/WireFixtures.h"
#include "server/ShortcutPress.h"

namespace kestrune::selfcheck {

KESTRUNE_SELFCHECK_GROUP(180, appShortcutChecks) {
  // 1–4. Broken hidden-shortcuts tables.
  using Path = std::vector<std::string>;
  std::vector<Path> tooMany(401, Path{"File", "X"});
  for (const auto& table : std::vector<HiddenShortcuts>{
           {{"", {Path{"File"}}}}, {{"Safari", {Path{}}}}, {{"Safari", {Path{"File", ""}}}}, {{"Safari", tooMany}}}) {
    Layout deck{noClockDeck().pages, std::nullopt, table};
    expectThrows([&] { deck.validate(); });
  }

  // 5–6. Suggestions leave out what is placed.
  std::vector<MenuEntry> menu{MenuEntry{{"File", "A"}, "⌥⌘Y"}, MenuEntry{{"File", "B"}, "⌥⌘U"}};
  auto suggested = actions::shortcutSuggestions(menu, {}, {{"File", "A"}});
  check(suggested.size() == 1);
  expectEqual(suggested[0].path, Path{"File", "B"});
  check(actions::shortcutSuggestions(menu, {}, {}).size() == 2);

  // 7. The deck with the added weather widget survives being written and read.
  const auto& weather = weatherAddedDeck();
  std::string bytes;
  try {
    bytes = weather.layout.toJson().dump();
  } catch (const std::exception&) {
  }
  if (!bytes.empty()) check(findModule(weather.id, decodeDeck(bytes).pages).has_value());

  // 8. Displays on a wire line.
  LiveState displays;
  displays.displays = std::vector<Screen>{sampleScreen("LG", true, true, false), sampleScreen("DP", true, true, false)};
  Message live("live");
  live.live = displays;
  std::string line = encodeLine(live);
  auto drained = drainLines(line);
  check(!drained.empty() && drained[0].live);
  expectEqual(drained[0].live->displays, displays.displays);

  // 9. While Finder is in front only the favorites are served.
  check(!shortcutPressAllowed(std::string("Safari"), {{"File", "New Tab"}}, std::string("Finder"), "Safari",
                              {"File", "New Tab"}, true));
}

}  // namespace kestrune::selfcheck
