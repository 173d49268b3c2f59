// The Dock badge counter widgets and the motto widget: reading a badge label, the sizes
// the iPad may give them, settings they may not carry, their glyphs and names, what the
// live state reads for them, bounded badges on the wire, and adding a motto in the editor.
#include <algorithm>
#include <set>

#include "editor/core/EditorTables.h"
#include "editor/core/ModuleEdits.h"
#include "live/LiveNeeds.h"
#include "live/SystemStats.h"
#include "model/DeckQueries.h"
#include "model/LineCodec.h"
#include "model/ValueBounds.h"
#include "model/Vocabulary.h"
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"
#include "selfcheck/WireFixtures.h"

namespace kestrune::selfcheck {

namespace {

bool mergesWith(const std::string& id, const std::string& type, std::int64_t w, std::int64_t h) {
  auto faces = ipad::starterFaces();
  check(faces.size() > 2);
  faces[2].modules.push_back(ipad::faceAt(id, type, 4, 4, w, h));
  return ipad::merge(starterDeck(), faces).has_value();
}

Layout starterWith(Module module) {
  Layout deck = starterDeck();
  deck.pages.at(2).modules.push_back(std::move(module));
  return deck;
}

bool hasWidgetGlyph(const std::string& type) {
  const auto& glyphs = editor::widgetGlyphs();
  return std::any_of(glyphs.begin(), glyphs.end(), [&](const auto& g) { return g.type == type; });
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(165, badgeAndMottoChecks) {
  // 1–8. Badge labels.
  expectEqual(badgeCount(std::nullopt), std::int64_t{0});
  for (const auto& [label, count] : std::vector<std::pair<std::string, std::int64_t>>{
           {"", 0}, {"0", 0}, {"184", 184}, {" 7 ", 7}, {"•", 1}, {"1,200", 1200}, {"99999999999", 1'000'000}})
    expectEqual(badgeCount(label), count);

  const std::vector<std::string> kinds{"messages", "mail", "reminders"};
  for (const auto& kind : kinds) {
    // 9. From 1 by 1 to 2 by 2.
    check(mergesWith("ipad-" + kind, kind, 1, 1));
    check(mergesWith("ipad-" + kind, kind, 2, 2));
    check(!mergesWith("ipad-" + kind, kind, 3, 1));
    // 10. No focus length.
    Module withLength = placedModule("badge-x", kind, 4, 4);
    withLength.length = 25;
    expectThrows([&] { starterWith(withLength).validate(); });
    // 11–14. Glyph, Dock application and what the live state reads.
    check(hasWidgetGlyph(kind));
    check(dockBadgeNames().count(kind) == 1);
    check(LiveNeeds(starterDeck().pages).badges.empty());
    expectEqual(LiveNeeds(starterWith(placedModule("badge-ok", kind, 4, 4)).pages).badges, std::set<std::string>{kind});
  }

  // 15. One Dock application per badge kind.
  std::set<std::string> badgeKinds;
  for (const auto& [kind, app] : dockBadgeNames()) badgeKinds.insert(kind);
  expectEqual(badgeKinds, std::set<std::string>(badgeApps().begin(), badgeApps().end()));

  // 16–17. Only known kinds with a count above 0, limited.
  using Badges = std::map<std::string, std::int64_t>;
  LiveState mixed;
  mixed.badges = Badges{{"messages", 5}, {"mail", 0}, {"reminders", -3}, {"evil", 9}, {"x", 1}};
  expectEqual(sanitizeLive(mixed).badges, std::optional<Badges>(Badges{{"messages", 5}}));
  LiveState huge;
  huge.badges = Badges{{"mail", 5'000'000'000}};
  expectEqual(sanitizeLive(huge).badges, std::optional<Badges>(Badges{{"mail", 1'000'000}}));

  // 18–19. Badges on the wire; none in older snapshots.
  LiveState badges;
  badges.badges = Badges{{"messages", 4}};
  Message live("live");
  live.live = badges;
  std::string line = encodeLine(live);
  auto drained = drainLines(line);
  check(!drained.empty() && drained[0].live);
  expectEqual(drained[0].live->badges, std::optional<Badges>(Badges{{"messages", 4}}));
  if (auto older = olderLive()) check(!older->badges.has_value());

  // 20–23. The motto widget.
  check(mergesWith("ipad-motto", "motto", 2, 1));
  check(mergesWith("ipad-motto", "motto", 4, 2));
  check(!mergesWith("ipad-motto", "motto", 1, 1));
  check(!mergesWith("ipad-motto", "motto", 5, 3));
  Module mottoWithLength = placedModule("motto-x", "motto", 4, 4, 2, 1);
  mottoWithLength.length = 25;
  expectThrows([&] { starterWith(mottoWithLength).validate(); });
  check(hasWidgetGlyph("motto"));
  expectEqual(editor::moduleTypeName("motto"), std::string("Motto"));

  // 24. The editor adds a motto to the third page.
  auto added = editor::addModule(starterDeck(), starterDeck().pages.at(2).name, "motto");
  auto motto = findModule(added.id, added.layout.pages);
  check(motto && motto->type == "motto");
}

}  // namespace kestrune::selfcheck
