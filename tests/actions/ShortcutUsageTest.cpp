/*
 * Checks how use counts per app and menu path are kept in the settings store, and how they are
 * trimmed. recordShortcutUse reads the stored map, adds one use and writes it back within two
 * limits, 100 paths for an app and 50 apps. What was just recorded survives the trimming even when
 * its count is among the lowest. A store of the wrong shape reads as empty and is replaced on the
 * next use.
 */
#include <gtest/gtest.h>

#include <string>

#include "actions/ShortcutUsage.h"
#include "testing/MemorySettingsStore.h"

using namespace kestrune::actions;
using kestrune::platform::MemorySettingsStore;
using nlohmann::json;

namespace {

// The range is half open and each count equals its index, so the expected survivors can be read
// off the key names.
UsageCounts countedKeys(int from, int to) {
  UsageCounts counts;
  for (int i = from; i < to; ++i) counts["k" + std::to_string(i)] = i;
  return counts;
}

TEST(ShortcutUsage, KeepMostUsedKeepsHighestCounts) {
  // With counts 0 to 149 and room for 100, those from 50 to 149 stay, which puts the cut between
  // k49 and k50.
  auto kept = keepMostUsed(countedKeys(0, 150), 100);
  ASSERT_EQ(kept.size(), 100u);
  EXPECT_FALSE(kept.count("k49"));
  EXPECT_TRUE(kept.count("k50"));
  EXPECT_TRUE(kept.count("k149"));

  // A map exactly at the limit comes back unchanged.
  auto small = countedKeys(0, 3);
  EXPECT_EQ(keepMostUsed(small, 3), small);
}

TEST(ShortcutUsage, KeepMostUsedKeepsJustRecordedAmongTiesAtTheCut) {
  // Every key has the lowest count; whatever its name sorts like, the new one stays.
  for (std::string fresh : {"a", "m", "zz"}) {
    // Five keys compete for three places: top takes one by its count, fresh must get one, and a
    // single place is left for b, c and d.
    UsageCounts counts = {{"b", 1}, {"c", 1}, {"d", 1}, {"top", 9}};
    counts[fresh] = 1;
    auto kept = keepMostUsed(counts, 3, fresh);
    EXPECT_EQ(kept.size(), 3u) << fresh;
    EXPECT_TRUE(kept.count(fresh)) << fresh;
    EXPECT_TRUE(kept.count("top")) << fresh;
  }
}

TEST(ShortcutUsage, UnreadableStoreCountsAsEmpty) {
  struct Case {
    const char* name;
    std::optional<json> stored;
    UsageCounts expected;
  };
  // One bad value spoils the whole store: Safari's own counts are readable in several of these
  // cases, yet a fault under Mail still gives an empty result.
  const std::vector<Case> cases = {
      {"missing", std::nullopt, {}},
      {"not a map", json("x"), {}},
      {"another app holds a text", json{{"Safari", {{"a", 1}}}, {"Mail", {{"b", "2"}}}}, {}},
      {"a fraction", json{{"Safari", {{"a", 1.5}}}}, {}},
      {"app value not a map", json{{"Safari", {{"a", 1}}}, {"Mail", 3}}, {}},
      {"readable", json{{"Safari", {{"a", 1}, {"b", 7}}}, {"Mail", {{"c", 2}}}}, {{"a", 1}, {"b", 7}}},
      {"app absent", json{{"Mail", {{"c", 2}}}}, {}},
  };
  for (const auto& c : cases) {
    MemorySettingsStore store;
    if (c.stored) store.set(shortcutUsageKey, *c.stored);
    EXPECT_EQ(readShortcutUsage(store, "Safari"), c.expected) << c.name;
  }
}

TEST(ShortcutUsage, RecordCountsUsesUnderTheJoinedPathKey) {
  MemorySettingsStore store;
  recordShortcutUse(store, "Safari", {"File", "Export", "PDF"});
  recordShortcutUse(store, "Safari", {"File", "Export", "PDF"});
  recordShortcutUse(store, "Safari", {"View", "Reload"});
  UsageCounts expected = {{"File\x1f"
                           "Export\x1f"
                           "PDF",
                           2},
                          {"View\x1fReload", 1}};
  EXPECT_EQ(readShortcutUsage(store, "Safari"), expected);

  // A store of another shape is replaced by a fresh one on the next use.
  store.set(shortcutUsageKey, json{{"Mail", "broken"}});
  recordShortcutUse(store, "Safari", {"View", "Reload"});
  // Compares the whole stored value, so it also shows that the broken Mail entry is gone and did
  // not survive beside the new one.
  EXPECT_EQ(*store.value(shortcutUsageKey), (json{{"Safari", {{"View\x1fReload", 1}}}}));
}

TEST(ShortcutUsage, HundredAndFirstPathDropsALeastUsedOneButNotTheNewOne) {
  MemorySettingsStore store;
  json app = json::object();
  // Only p0 has count 1. The new path also starts at 1, so the two tie for last place and p0 has
  // to give way.
  for (int i = 0; i < 100; ++i) app["p" + std::to_string(i)] = i == 0 ? 1 : 5;
  store.set(shortcutUsageKey, json{{"Safari", app}});
  recordShortcutUse(store, "Safari", {"zoom", "in"});  // sorts after every old key
  auto counts = readShortcutUsage(store, "Safari");
  EXPECT_EQ(counts.size(), 100u);
  EXPECT_EQ(counts.count("zoom\x1fin"), 1u);
  EXPECT_EQ(counts.count("p0"), 0u);
}

TEST(ShortcutUsage, FiftyFirstAppDropsTheLeastUsedOtherApp) {
  MemorySettingsStore store;
  json all = json::object();
  // Totals run from 10 for app0 to 59 for app49 before the two overrides below. An app is weighed
  // by the sum of its counts, not by its largest one.
  for (int i = 0; i < 50; ++i) all["app" + std::to_string(i)] = {{"x", 10 + i}};
  all["app7"] = {{"x", 3}, {"y", 2}};  // total 5: the smallest
  all["app9"] = {{"x", 5}};            // also 5, but found after app7
  store.set(shortcutUsageKey, all);
  recordShortcutUse(store, "newcomer", {"File", "New"});
  auto stored = *store.value(shortcutUsageKey);
  EXPECT_EQ(stored.size(), 50u);
  EXPECT_FALSE(stored.contains("app7"));
  EXPECT_TRUE(stored.contains("app9"));
  EXPECT_TRUE(stored.contains("newcomer"));  // its total of 1 is smaller, yet it stays
}

}  // namespace
