/*
 * Pins down the fixed word lists and tables that modules, settings and starter layouts draw on,
 * including their order and sizes. Layout codes are first parsed entry by entry and then as whole
 * strings. The last test uses that parser on every starter layout and marks the covered cells,
 * which proves that each layout except the blank one fills the grid without overlap.
 */
#include <gtest/gtest.h>

#include <set>

#include "model/TextRules.h"
#include "model/Vocabulary.h"

using namespace kestrune;

namespace {

TEST(Vocabulary, ModuleSizes) {
  EXPECT_EQ(moduleSizes().size(), 20u);
  struct Case {
    const char* type;
    std::optional<ModuleSize> expected;
  };
  // The numbers are minimum width and height, then maximum width and height, so "volume" may be 2
  // to 4 wide and exactly 1 high. Type names match in exact case, and unknown ones give nothing.
  const Case cases[] = {
      {"ai", ModuleSize{2, 1, 4, 3}},
      {"key", ModuleSize{1, 1, 2, 2}},
      {"volume", ModuleSize{2, 1, 4, 1}},
      {"water", ModuleSize{2, 1, 2, 2}},
      {"shortcuts", ModuleSize{2, 2, 6, 4}},
      {"clipboard", ModuleSize{2, 2, 4, 4}},
      {"display", ModuleSize{1, 1, 2, 1}},
      {"weather", ModuleSize{1, 1, 3, 2}},
      {"Key", std::nullopt},
      {"button", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(moduleSize(c.type), c.expected) << c.type;

  // fits reads the bounds as minW ≤ w ≤ maxW and minH ≤ h ≤ maxH.
  const auto volume = *moduleSize("volume");
  EXPECT_TRUE(volume.fits(4, 1));
  EXPECT_FALSE(volume.fits(2, 2));  // never two rows high
  EXPECT_FALSE(volume.fits(1, 1));
  EXPECT_FALSE(moduleSize("water")->fits(3, 1));
  EXPECT_FALSE(moduleSize("shortcuts")->fits(2, 1));
}

TEST(Vocabulary, SettingValues) {
  EXPECT_EQ(waterIntervals(), (std::vector<int>{30, 45, 60, 90, 120}));
  EXPECT_TRUE(isWaterInterval(45));
  EXPECT_FALSE(isWaterInterval(50));
  EXPECT_EQ(timerStarts(), (TextSet{"focus", "deck"}));
  EXPECT_TRUE(isAgentChoice("codex"));
  EXPECT_FALSE(isAgentChoice("Claude"));
  EXPECT_EQ(agentChoices().front(), (AgentChoice{"claude", "Claude"}));

  EXPECT_EQ(iconNames().size(), 32u);
  // A set drops duplicates, so an equal size shows that every icon name is unique.
  EXPECT_EQ(std::set<std::string>(iconNames().begin(), iconNames().end()).size(), 32u);
  EXPECT_EQ(iconNames().front(), "mic");
  EXPECT_EQ(iconNames().back(), "displayoff");

  // Every offered zone is one the system knows.
  ASSERT_EQ(zoneChoices().size(), 18u);
  for (const auto& z : zoneChoices()) EXPECT_TRUE(validZone(z.id)) << z.id;
  // Checks by index also fix the order of the choices. The title may name another city than the id
  // does.
  EXPECT_EQ(zoneChoices()[4], (ZoneChoice{"America/Sao_Paulo", "São Paulo"}));
  EXPECT_EQ(zoneChoices()[9], (ZoneChoice{"Asia/Kolkata", "Mumbai"}));

  struct Member {
    const TextSet& set;
    const char* name;
    bool in;
  };
  const Member members[] = {
      {muteActions(), "unmute", true}, {muteActions(), "Mute", false}, {skipActions(), "previous", true},
      {skipActions(), "prev", false},  {badgeApps(), "mail", true},    {badgeApps(), "safari", false},
  };
  for (const auto& m : members) EXPECT_EQ(m.set.count(m.name) != 0, m.in) << m.name;
  EXPECT_EQ(dockBadgeNames().at("mail"), "Mail");
  EXPECT_EQ(dockBadgeNames().size(), 3u);
  // With equal sizes, an app added to one list and forgotten in the other is noticed.
  EXPECT_EQ(badgeApps().size(), dockBadgeNames().size());
}

TEST(Vocabulary, LayoutEntries) {
  struct Case {
    const char* entry;
    std::optional<LayoutRect> expected;
  };
  // Empty fields are skipped, so ",1,2,3,4,w," still has the required five. The first four must be
  // whole decimal numbers that fit into 64 signed bits, with an optional sign and no spaces. Any
  // last field other than "k" gives a rectangle that is not a key.
  const Case cases[] = {
      {"1,,2,3,4,k", LayoutRect{1, 2, 3, 4, true}},
      {",1,2,3,4,w,", LayoutRect{1, 2, 3, 4, false}},
      {"+1,-2,3,4,k", LayoutRect{1, -2, 3, 4, true}},
      {"0,0,2,2,K", LayoutRect{0, 0, 2, 2, false}},  // only lowercase "k" marks a key
      {"0,0,2,2,key", LayoutRect{0, 0, 2, 2, false}},
      {"9,9,0,0,w", LayoutRect{9, 9, 0, 0, false}},  // no range check
      {"-9223372036854775808,9223372036854775807,1,1,k", LayoutRect{INT64_MIN, INT64_MAX, 1, 1, true}},
      {"9223372036854775808,0,1,1,k", std::nullopt},
      {"-9223372036854775809,0,1,1,k", std::nullopt},
      {"1,2,3,4", std::nullopt},
      {"1,2,3,4,w,9", std::nullopt},
      {" 1,2,3,4,w", std::nullopt},
      {"1.0,2,3,4,w", std::nullopt},
      {"+,2,3,4,w", std::nullopt},
      {"1e2,2,3,4,w", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseLayoutEntry(c.entry), c.expected) << c.entry;

  // Empty entries between or after semicolons add nothing.
  EXPECT_EQ(parseLayoutCode("0,0,1,1,k;;2,0,1,1,w;"),
            (std::vector<LayoutRect>{{0, 0, 1, 1, true}, {2, 0, 1, 1, false}}));
  // An entry that cannot be parsed is left out and the rest are kept, so a short result is the
  // only sign of a bad code.
  EXPECT_EQ(parseLayoutCode("bad;1,1,1,1,k;1,2,3"), (std::vector<LayoutRect>{{1, 1, 1, 1, true}}));
  EXPECT_TRUE(parseLayoutCode("").empty());
}

TEST(Vocabulary, StarterLayoutsTileTheGrid) {
  std::vector<std::string> ids;
  for (const auto& s : starterLayouts()) ids.push_back(s.id);
  // The order counts as well as the content.
  EXPECT_EQ(ids, (std::vector<std::string>{"desk", "meeting", "developer", "creator", "study", "office", "blank"}));
  EXPECT_EQ(starterLayouts()[1].title, "Meetings");
  for (const auto& layout : starterLayouts()) {
    auto rects = parseLayoutCode(layout.code);
    if (layout.id == "blank") {
      EXPECT_TRUE(rects.empty());
      continue;
    }
    // One more entry than semicolons. Since the parser drops bad entries silently, an equal count
    // shows that none was lost.
    const auto entries = std::count(layout.code.begin(), layout.code.end(), ';') + 1;
    EXPECT_EQ(static_cast<long>(rects.size()), entries) << layout.id;  // parses completely
    EXPECT_GE(rects.size(), 17u) << layout.id;
    EXPECT_LE(rects.size(), 23u) << layout.id;
    // Counts how many rectangles cover each cell, by row and then column.
    int covered[6][8] = {};
    for (const auto& r : rects) {
      // Must stop the test on failure, because the loops below use these values as indexes into
      // covered.
      ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w >= 1 && r.h >= 1 && r.x + r.w <= 8 && r.y + r.h <= 6) << layout.id;
      for (auto y = r.y; y < r.y + r.h; ++y)
        for (auto x = r.x; x < r.x + r.w; ++x) ++covered[y][x];
    }
    // A 0 here would be a gap and a 2 an overlap, so all 48 cells must hold 1.
    for (const auto& row : covered)
      for (int n : row) EXPECT_EQ(n, 1) << layout.id;  // each cell exactly once
  }
}

}  // namespace
