/*
 * Runs independent calculations on fixed readings: CPU load from tick counters, the number in a
 * badge label, and the damping of small changes.
 */
#include <gtest/gtest.h>

#include "live/SystemStats.h"

using namespace kestrune;

TEST(SystemStats, CpuLoadFromWrappingCounters) {
  struct Case {
    CpuTicks older, newer;
    std::optional<double> load;
  };
  // The third counter adds to the total but not to the load: (30 + 10) / 100 = 0.4.
  const Case cases[] = {
      {{0, 0, 0, 0}, {30, 10, 60, 0}, 0.4},
      {{4294967295u, 0, 0, 0}, {9, 0, 10, 0}, 0.5},  // user wrapped: 10 ticks
      {{1, 1, 1, 1}, {1, 1, 1, 1}, std::nullopt},    // nothing moved
      {{}, {1, 2, 3, 4}, std::nullopt},              // no deltas
      {{0, 0, 0, 0}, {0, 0, 7, 0}, 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(cpuLoad(c.older, c.newer), c.load);
  // The newer reading comes first here, unlike in cpuLoad. From 4294967290 to 5 is 11 ticks across
  // the wrap, and the unpaired 9 is ignored.
  EXPECT_EQ(cpuTickDeltas({5, 1}, {4294967290u, 1, 9}), (std::vector<double>{11, 0}));
}

TEST(SystemStats, BadgeCount) {
  // 99999999 is held to 1000000, but a number too large for 64 bits counts as 1, like text without
  // digits.
  const std::pair<std::optional<std::string>, std::int64_t> cases[] = {
      {std::nullopt, 0},
      {"", 0},
      {"   ", 0},
      {"3", 3},
      {" 184 ", 184},
      {"1,200", 1200},
      {"99999999", 1000000},
      {"•", 1},
      {"!", 1},
      {"٣", 1},  // a digit that is not ASCII
      {"½", 1},
      {"99999999999999999999999", 1},
      {"9999999999999999999", 1},
      {"\u00a05\u2003", 5},
  };
  for (const auto& [label, count] : cases) EXPECT_EQ(badgeCount(label), count) << label.value_or("<none>");
}

TEST(SystemStats, SmallChangesKeepTheShownValue) {
  struct Case {
    std::optional<double> shown, reading, result;
  };
  // A move of 0.019 keeps the shown value, and a missing reading clears it.
  const Case cases[] = {
      {0.5, 0.51, 0.5},  {0.5, 0.519, 0.5},        {0.5, 0.52, 0.52},
      {0.5, 0.48, 0.48}, {std::nullopt, 0.3, 0.3}, {0.5, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(smoothedReading(c.shown, c.reading), c.result);
}
