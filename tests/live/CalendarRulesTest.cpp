/*
 * Checks the calendar rules on plain values: which events are shown, how a colour becomes text,
 * and when a refresh reports a change. Times are bare numbers and the current time is an argument,
 * so the limits can be hit exactly.
 */
#include <gtest/gtest.h>

#include "live/CalendarRules.h"

using namespace kestrune;

namespace {

EventInfo ev(const char* title, double start, double end, bool allDay = false) {
  return EventInfo{title, start, end, allDay, std::nullopt};
}

std::vector<std::string> titles(const std::vector<EventInfo>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.title);
  return out;
}

}  // namespace

// At most three events are chosen: timed ones sorted by start, then all-day ones in their given
// order while room is left. Now is 100, so "done", ending at 50, is dropped, but all-day events
// stay even when their end has passed, as "d1" with end 1 shows.
TEST(CalendarRules, UpcomingEvents) {
  using Titles = std::vector<std::string>;
  struct Case {
    const char* name;
    std::vector<EventInfo> events;
    Titles chosen;
  };
  const Case cases[] = {
      {"timed first, ended left out, all-day cut",
       {ev("late", 300, 400), ev("done", 0, 50), ev("day", 0, 1000, true), ev("soon", 120, 200), ev("now", 90, 150)},
       {"now", "soon", "late"}},
      {"end equal to now is over", {ev("ends now", 0, 100), ev("next", 110, 120)}, {"next"}},
      {"started earlier comes first", {ev("in ten", 700, 800), ev("running", -3500, 400)}, {"running", "in ten"}},
      {"two timed then the first all-day",
       {ev("d1", 0, 1, true), ev("t1", 200, 300), ev("d2", 0, 1, true), ev("t2", 150, 300)},
       {"t2", "t1", "d1"}},
      {"only all-day, store order",
       {ev("b", 5, 6, true), ev("a", 0, 1, true), ev("c", 0, 1, true), ev("d", 0, 1, true)},
       {"b", "a", "c"}},
      {"equal starts keep their order", {ev("x", 200, 300), ev("y", 200, 250), ev("w", 200, 260)}, {"x", "y", "w"}},
      {"none", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(titles(upcomingEvents(c.events, 100)), c.chosen) << c.name;
}

TEST(CalendarRules, ColourText) {
  using V = std::vector<double>;
  // Channels are clamped to 0 to 1, multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and so
  // 7F, 0.999 gives FE. NaN counts as 0, a fourth value is ignored, and fewer than three give no
  // colour.
  const std::pair<std::optional<V>, std::optional<std::string>> cases[] = {
      {V{1.0, 0.5, 0.0}, "#FF7F00"}, {V{0, 0, 0, 1}, "#000000"},       {V{1, 1}, std::nullopt},
      {std::nullopt, std::nullopt},  {V{1.2, -0.1, 0.999}, "#FF00FE"}, {V{std::nan(""), 0, 0}, "#000000"}};
  for (const auto& [rgb, text] : cases) EXPECT_EQ(cgColorHex(rgb), text);
  EXPECT_EQ(eventInfo(std::nullopt, 1, 2, false, std::nullopt).title, "Untitled");
  EXPECT_EQ(eventInfo(std::string(), 1, 2, false, std::nullopt).title, "");
}

// The list is updated in place and the result tells whether it changed. No access (nullopt) and no
// events (empty list) are different states, so going from one to the other is told.
TEST(CalendarRules, RefreshTellsOnlyChanges) {
  std::optional<std::vector<EventInfo>> upcoming;
  EXPECT_FALSE(refreshUpcoming(upcoming, true, false, {}, 0));  // write-only or no access
  EXPECT_FALSE(upcoming);
  EXPECT_TRUE(refreshUpcoming(upcoming, true, true, {}, 0));  // first refresh: empty list, told
  EXPECT_EQ(upcoming, std::vector<EventInfo>{});
  EXPECT_FALSE(refreshUpcoming(upcoming, true, true, {}, 0));
  EXPECT_TRUE(refreshUpcoming(upcoming, true, true, {ev("a", 0, 10)}, 0));
  EXPECT_FALSE(refreshUpcoming(upcoming, true, true, {ev("a", 0, 10)}, 1));
  EXPECT_TRUE(refreshUpcoming(upcoming, true, false, {}, 0));  // access lost: cleared once
  EXPECT_FALSE(refreshUpcoming(upcoming, true, false, {}, 0));
  EXPECT_FALSE(upcoming);
}
