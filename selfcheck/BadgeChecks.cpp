// The badge counter widgets ("messages", "mail", "reminders") and the motto widget: how
// a badge label reads, the sizes and settings these widgets may have, what they ask of
// the live state, and how badge counts are bounded and travel to the iPad.
#include <algorithm>

#include "editor/core/EditorTables.h"
#include "editor/core/ModuleEdits.h"
#include "live/LiveNeeds.h"
#include "live/SystemReaders.h"
#include "model/LineCodec.h"
#include "model/StarterDeck.h"
#include "model/ValueBounds.h"
#include "model/Vocabulary.h"
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"
#include "selfcheck/WireFixtures.h"

namespace kestrune::selfcheck {
namespace {

using Counts = std::map<std::string, std::int64_t>;

// Tries a size the way an iPad edit would: the widget's face is added to the third page of the
// starter faces and the whole set is merged into the starter deck. An empty result means the edit
// was refused. The accepted cases reach 4 by 2 cells from position 4, 4, so the starter page has
// to keep that area free.
bool facesAccepted(const std::string& id, const std::string& type, std::int64_t w, std::int64_t h) {
  auto faces = ipad::starterFaces();
  check(faces.size() > 2);
  faces[2].modules.push_back(ipad::faceAt(id, type, 4, 4, w, h));
  return ipad::merge(starterDeck(), faces).has_value();
}

// Puts the widget straight into the deck without a merge or validation, so that a setting the
// widget may not have still reaches validate() in the caller. The height is fixed at 1.
Layout starterWith(const std::string& id, const std::string& type, std::int64_t w, std::optional<std::int64_t> length) {
  Layout deck = starterDeck();
  Module m;
  m.id = id;
  m.type = type;
  m.x = 4;
  m.y = 4;
  m.w = w;
  m.h = 1;
  m.length = length;
  check(deck.pages.size() > 2);
  deck.pages.at(2).modules.push_back(m);
  return deck;
}

bool hasGlyph(const std::string& type) {
  const auto& glyphs = editor::widgetGlyphs();
  return std::any_of(glyphs.begin(), glyphs.end(), [&](const editor::WidgetGlyph& g) { return g.type == type; });
}

// Runs the counts through the clean-up of a whole live state. The result stays optional, so a
// missing table and an empty one can be told apart.
std::optional<Counts> sanitizedBadges(Counts badges) {
  LiveState s;
  s.badges = std::move(badges);
  return sanitizeLive(s).badges;
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(165, badgeAndMottoChecks) {
  // 1–8. Reading a badge label.
  expectEqual(badgeCount(std::nullopt), std::int64_t{0});
  expectEqual(badgeCount(std::string("")), std::int64_t{0});
  expectEqual(badgeCount(std::string("0")), std::int64_t{0});
  expectEqual(badgeCount(std::string("184")), std::int64_t{184});
  expectEqual(badgeCount(std::string(" 7 ")), std::int64_t{7});
  // A dot carries no number but still says that something is waiting, so it counts as 1.
  expectEqual(badgeCount(std::string("•")), std::int64_t{1});
  // The comma is a thousands separator; reading must not stop at it and give 1.
  expectEqual(badgeCount(std::string("1,200")), std::int64_t{1200});
  // Eleven digits don't fit in 32 bits; the count is held at one million.
  expectEqual(badgeCount(std::string("99999999999")), std::int64_t{1'000'000});

  // 9–14. Each badge kind.
  for (const std::string kind : {"messages", "mail", "reminders"}) {
    check(facesAccepted("ipad-" + kind, kind, 1, 1));
    check(facesAccepted("ipad-" + kind, kind, 2, 2));
    check(!facesAccepted("ipad-" + kind, kind, 3, 1));
    // A width of 1 is accepted above, which leaves the length of 25 as the reason for the refusal.
    const Layout withLength = starterWith("badge-x", kind, 1, 25);
    expectThrows([&] { withLength.validate(); });
    check(hasGlyph(kind));
    check(dockBadgeNames().count(kind) == 1);
    // The starter deck asks for no badges, so the single kind expected next comes from the added
    // widget.
    check(LiveNeeds(starterDeck().pages).badges.empty());
    expectEqual(LiveNeeds(starterWith("badge-ok", kind, 1, std::nullopt).pages).badges, std::set<std::string>{kind});
  }

  // 15. The kinds of the badge table are the badge kinds.
  TextSet kinds;
  for (const auto& entry : dockBadgeNames()) kinds.insert(entry.first);
  // Comparing whole sets catches a kind that was added to one table and forgotten in the other.
  check(kinds == badgeApps());
  check(kinds == TextSet{"messages", "mail", "reminders"});

  // 16–17. Only badge kinds with a positive count survive, bounded.
  expectEqual(sanitizedBadges({{"messages", 5}, {"mail", 0}, {"reminders", -3}, {"evil", 9}, {"x", 1}}),
              std::optional<Counts>(Counts{{"messages", 5}}));
  // The limit is the same million that a label is held to, here applied to a count that arrives as
  // a number.
  expectEqual(sanitizedBadges({{"mail", 5'000'000'000}}), std::optional<Counts>(Counts{{"mail", 1'000'000}}));

  // 18–19. Badges on the wire, and their absence in older snapshots.
  LiveState snapshot;
  snapshot.badges = Counts{{"messages", 4}};
  Message live("live");
  live.live = snapshot;
  std::string line = encodeLine(live);
  auto drained = drainLines(line);
  check(!drained.empty() && drained[0].live.has_value());
  expectEqual(drained[0].live->badges, std::optional<Counts>(Counts{{"messages", 4}}));
  // Absent badges must stay absent, not turn into an empty table. When there is no older snapshot
  // to read, the check is skipped.
  if (auto older = olderLive()) check(!older->badges.has_value());

  // 20–24. The motto widget.
  check(facesAccepted("ipad-motto", "motto", 2, 1));
  check(facesAccepted("ipad-motto", "motto", 4, 2));
  check(!facesAccepted("ipad-motto", "motto", 1, 1));
  check(!facesAccepted("ipad-motto", "motto", 5, 3));
  // 2 by 1 is a size the motto may have, so again the length is what validate() objects to.
  const Layout mottoWithLength = starterWith("motto-x", "motto", 2, 25);
  expectThrows([&] { mottoWithLength.validate(); });
  check(hasGlyph("motto"));
  expectEqual(editor::moduleTypeName("motto"), std::string("Motto"));
  auto added = editor::addModule(starterDeck(), "Meeting", "motto");
  // Looks for the new widget by the id that addModule returned; found stays false both when no
  // page holds that id and when the widget has another type.
  bool found = false;
  for (const auto& page : added.layout.pages)
    for (const auto& m : page.modules)
      if (m.id == added.id) found = m.type == "motto";
  check(found);
}

}  // namespace kestrune::selfcheck
