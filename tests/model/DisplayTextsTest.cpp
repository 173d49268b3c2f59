/*
 * Checks the functions that turn times, counts, weather, pages and load samples into short display
 * texts or small results. Most tests walk a table of inputs and expected values, where an empty
 * optional means that nothing is to be shown. The current time is passed in as a number wherever
 * it matters, so results do not depend on when the tests run.
 */
#include <gtest/gtest.h>

#include "model/DisplayTexts.h"
#include "model/LiveState.h"
#include "model/WireRecords.h"

using namespace kestrune;

namespace {

using Opt = std::optional<std::string>;

TEST(DisplayTexts, UntilText) {
  struct Case {
    std::optional<double> time;
    double now;
    Opt expected;
  };
  // Times are in seconds, and the two largest units are shown, cut down rather than rounded: 15220
  // − 100 = 15120 s is 252 minutes, so "4h 12m". A remainder under a minute still reads "1m", as
  // 120 − 100 = 20 s shows, while a time equal to now or before it gives nothing.
  const Case cases[] = {
      {1900, 100, "30m"},
      {15220, 100, "4h 12m"},
      {601300, 100, "6d 23h"},
      {50, 100, {}},
      {100, 100, {}},
      {120, 100, "1m"},
      {{}, 100, {}},
      {3700, 100, "1h 0m"},
      {1e12, 0, "11574074d 1h"},
      {3600 * 24 + 100, 100, "1d 0h"},
  };
  for (const auto& c : cases) EXPECT_EQ(untilText(c.time, c.now), c.expected) << c.now;
}

TEST(DisplayTexts, SessionsText) {
  struct Case {
    std::int64_t count, minutes;
    Opt expected;
  };
  // Full hours drop the minutes here, so 120 becomes "2h", unlike untilText, which writes "1h 0m".
  const Case cases[] = {
      {0, 0, {}},
      {1, 25, "Today: 1 session · 25m"},
      {3, 75, "Today: 3 sessions · 1h 15m"},
      {2, 120, "Today: 2 sessions · 2h"},
      {2, 59, "Today: 2 sessions · 59m"},
      {-1, 10, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(sessionsText(c.count, c.minutes), c.expected) << c.minutes;
}

TEST(DisplayTexts, MinutesFromNowAndRain) {
  std::vector<std::int64_t> sixty(60, 0);
  for (int i = 30; i < 60; ++i) sixty[i] = 60;
  // By second 600 ten of the sixty minutes have passed, so 50 remain.
  EXPECT_EQ(minutesFromNow(sixty, 0.0, 600).size(), 50u);
  EXPECT_TRUE(minutesFromNow(sixty, 0.0, 99999).empty());
  // A clock before the start of the series drops nothing, so the index must not go negative.
  EXPECT_EQ(minutesFromNow(sixty, 0.0, -5).size(), 60u);
  EXPECT_EQ(minutesFromNow(sixty, 0.0, 0).size(), 60u);
  EXPECT_TRUE(minutesFromNow(std::nullopt, 0.0, 0).empty());
  EXPECT_TRUE(minutesFromNow(sixty, std::nullopt, 0).empty());

  std::vector<std::int64_t> elevenDry(10, 0);
  elevenDry.push_back(5);
  struct Case {
    std::vector<std::int64_t> minutes;
    Opt expected;
  };
  // The number in the text is the index of the first minute that changes the state. In the row
  // starting 80, 80, 60, 20 the value 20 already counts as dry, so rain stops in 3 minutes. Values
  // of 30 give only "possible", and a series of two entries gives no text however high they are.
  const Case cases[] = {
      {minutesFromNow(sixty, 0.0, 0), "Rain in 30 min"},
      {elevenDry, {}},
      {{90, 90}, {}},
      {{80, 80, 60, 20, 0, 0, 0, 0, 0, 0}, "Rain stops in 3 min"},
      {std::vector<std::int64_t>(12, 70), "Rain for the next hour"},
      {{0, 0, 30, 30, 0, 0, 0, 0, 0, 0}, "Rain possible in 2 min"},
      {{30, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Rain possible now"},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(rainText(c.minutes), c.expected);
}

TEST(DisplayTexts, WeatherLines) {
  EXPECT_EQ(uvText(6), "UV 6 · High");
  EXPECT_EQ(uvText(9), "UV 9 · Very high");
  EXPECT_EQ(uvText(10), "UV 10 · Very high");
  EXPECT_EQ(uvText(12), "UV 12 · Extreme");
  struct Case {
    double temp;
    std::optional<double> feels;
    Opt expected;
  };
  // A difference of 1 degree is not worth a line, but 2 is. Halves round away from zero: 23.5
  // becomes 24 and −0.5 becomes −1.
  const Case cases[] = {
      {20, 21, {}}, {20, 23.5, "Feels like 24° · warmer"}, {20, -0.5, "Feels like -1° · cooler"},
      {20, {}, {}}, {20, 22, "Feels like 22° · warmer"},
  };
  for (const auto& c : cases) EXPECT_EQ(feelsText(c.temp, c.feels), c.expected);
}

TEST(DisplayTexts, DueLabel) {
  const DueCalendar utc{"UTC", "en_US_POSIX"};
  const double now = 1700043200;  // 10:13:20
  // Midnight UTC of the same day, a Wednesday: 1700043200 − 1700006400 = 36800 s, which is
  // 10:13:20. Three days on is therefore "Sat" and two days back is "Mon".
  const double today = 1700006400;
  struct Case {
    std::optional<double> due;
    bool allDay;
    std::string prefix;
    // When false, only the start of the text is compared, because a clock time follows it.
    bool exact;
    bool overdue;
  };
  // An all-day entry for today is not overdue although its midnight lies before now; it becomes so
  // only once its day is over.
  const Case cases[] = {
      {{}, false, "", true, false},
      {now - 3600, false, "Overdue · ", false, true},
      {now + 3600, false, "Today ", false, false},
      {today, true, "Today", true, false},
      {today - 86400, true, "Overdue · Yesterday", true, true},
      {today + 86400, true, "Tomorrow", true, false},
      {today + 3 * 86400, true, "Sat", true, false},
      {today - 2 * 86400 + 3600, false, "Overdue · Mon", true, true},
      {today + 10 * 86400, true, "Nov 25", true, false},
  };
  for (const auto& c : cases) {
    auto got = dueLabel(c.due, c.allDay, now, utc);
    if (c.exact)
      EXPECT_EQ(got.text, c.prefix);
    else
      EXPECT_EQ(got.text.rfind(c.prefix, 0), 0u) << got.text;
    EXPECT_EQ(got.overdue, c.overdue) << got.text;
  }
  // The character before AM is a narrow no-break space, so an ordinary space would not match.
  EXPECT_EQ(dueLabel(now + 3600, false, now, utc).text, "Today 11:13\u202FAM");
  EXPECT_EQ(dueLabel(now - 3600, false, now, utc).text, "Overdue · 9:13\u202FAM");
}

TEST(DisplayTexts, SmallLabels) {
  EXPECT_EQ(intervalLabel(0), "0 h");
  EXPECT_EQ(intervalLabel(150), "150 min");
  EXPECT_EQ(intervalLabel(90), "1.5 h");
  EXPECT_EQ(intervalLabel(120), "2 h");
  EXPECT_EQ(intervalLabel(45), "45 min");
  // The 45 minutes are placed to end 600 s after now: 1000 + 600 − 45 × 60 = −1100. Without an
  // interval, 60 minutes are used.
  EXPECT_EQ(waterStart(1000, 45), 1000 + 600 - 2700);
  EXPECT_EQ(waterStart(1000, std::nullopt), 1000 + 600 - 3600);
  EXPECT_EQ(zoneCity("Europe/London"), "London");
  // This zone does not show the last part of its name, unlike the others here.
  EXPECT_EQ(zoneCity("Asia/Kolkata"), "Mumbai");
  EXPECT_EQ(zoneCity("UTC"), "UTC");
  EXPECT_EQ(zoneCity("America/Indiana/Knox"), "Knox");
  EXPECT_EQ(zoneCity("America/Argentina/Buenos_Aires"), "Buenos Aires");
  EXPECT_EQ(zoneCity(""), "");
  // With no name between the slashes the input comes back unchanged, while trailing slashes after
  // a name are ignored.
  EXPECT_EQ(zoneCity("/"), "/");
  EXPECT_EQ(zoneCity("a//"), "a");
  EXPECT_EQ(dayKey(0).size(), 10u);
  EXPECT_EQ(linkSuffix("Mac", std::nullopt), "Mac");
  EXPECT_EQ(linkSuffix("Mac", false), "Mac · USB");
  EXPECT_EQ(linkSuffix("Mac", true), "Mac · Wi-Fi");
}

TEST(DisplayTexts, AppPageSwitch) {
  struct Case {
    Opt appPage, shown, saved, show, keep;
  };
  // The page to return to is saved when an app page first takes over and survives a change from
  // one app page to another: going from "Meeting" to "Media" still keeps "Desk". When the app page
  // ends, the saved page is shown and forgotten.
  const Case cases[] = {
      {"Meeting", "Desk", {}, "Meeting", "Desk"},
      {{}, "Meeting", "Desk", "Desk", {}},
      {"Media", "Meeting", "Desk", "Media", "Desk"},
      {"Meeting", "Meeting", {}, {}, {}},
      {{}, "X", {}, {}, {}},
      {"Meeting", {}, {}, "Meeting", {}},
      {"Meeting", "Meeting", "Desk", {}, "Desk"},
  };
  for (const auto& c : cases) EXPECT_EQ(appPageSwitch(c.appPage, c.shown, c.saved), (PageSwitch{c.show, c.keep}));
}

TEST(DisplayTexts, Samples) {
  const std::vector<Sample> busy{{0, 0.9}, {10, 0.95}, {20, 0.9}, {30, 0.9}};
  struct Case {
    std::vector<Sample> samples;
    double now;
    bool expected;
  };
  auto withDrop = busy;
  // One low reading at the end is enough to undo the earlier high ones.
  withDrop.push_back({31, 0.2});
  // A reading holds until the next one, so a single 0.9 at second 0 still counts as high at 100,
  // whereas readings that only began at 25 are too recent at 31.
  const Case cases[] = {
      {busy, 31, true},
      {{{25, 0.9}, {30, 0.9}}, 31, false},
      {withDrop, 32, false},
      {{}, 5, false},
      {{{0, 0.9}}, 100, true},
      {{{0, 0.5}}, 100, false},
      {{{0, 0.9}, {90, 0.4}}, 100, false},
  };
  for (const auto& c : cases) EXPECT_EQ(sustainedHigh(c.samples, c.now), c.expected) << c.now;

  // The sample at 5 stays although it is 65 s old, because it gives the level in force when the
  // window opens; the one at 0 is superseded and dropped.
  EXPECT_EQ(recentSamples({{0, 0.1}, {5, 0.15}, {50, 0.2}}, 70), (std::vector<Sample>{{5, 0.15}, {50, 0.2}}));
  EXPECT_EQ(recentSamples({{0, 0.9}}, 500).size(), 1u);

  EXPECT_TRUE(samplePath({}, 5).empty());
  // The path spans the last 60 s, so a sample 20 s old sits at x = 1 − 20/60 = 0.6667. It moves in
  // steps: the old level runs on to the next sample's x, jumps there, and the last level is drawn
  // out to x = 1.
  auto path = samplePath({{40, 0.2}, {55, 0.8}}, 60);
  ASSERT_EQ(path.size(), 4u);
  EXPECT_NEAR(path[0].x, 0.6667, 1e-4);
  EXPECT_EQ(path[0].y, 0.2);
  EXPECT_NEAR(path[1].x, 0.9167, 1e-4);
  EXPECT_EQ(path[1].y, 0.2);
  EXPECT_EQ(path[2].y, 0.8);
  EXPECT_EQ(path[3], (ChartPoint{1.0, 0.8}));
}

}  // namespace

namespace {

TEST(DisplayTexts, WeatherAndScreens) {
  WeatherInfo w;
  w.temp = 20;
  w.feels = 24;
  w.minutes = std::vector<std::int64_t>(60, 0);
  w.minutesStart = 0;
  EXPECT_EQ(feelsText(w), "Feels like 24° · warmer");
  EXPECT_EQ(minutesFromNow(w, 600).size(), 50u);

  auto screen = [](std::string id, bool on, bool connected) {
    Screen s;
    s.id = std::move(id);
    s.on = on;
    s.connected = connected;
    return s;
  };
  // Only screens that are both on and connected have to be in the set, so one that is off or
  // unplugged cannot make the answer false, and with no active screen the answer is true.
  EXPECT_FALSE(allActiveScreensIn({screen("a", true, true)}, {}));
  EXPECT_TRUE(allActiveScreensIn({screen("a", true, true), screen("b", false, true)}, {"a"}));
  EXPECT_TRUE(allActiveScreensIn({screen("a", true, false)}, {}));
  EXPECT_TRUE(allActiveScreensIn({}, {}));
}

}  // namespace
