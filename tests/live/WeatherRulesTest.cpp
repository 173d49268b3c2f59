/*
 * Exercises the weather rules that need no network: rounding, icon choice, trimming of the hourly
 * and minute forecasts, and assembly of the final record. Two small state holders are driven by
 * hand as well. WeatherFailureBook counts failures until a delivery resets it, and LocationAsk
 * holds one pending callback that either a decision or a timeout may complete.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "live/WeatherRules.h"

using namespace kestrune;

TEST(WeatherRules, RoundingAndPercents) {
  // Ties go away from zero, and 0.125 is exact in binary, so it is a real tie in both signs. The
  // last row can't tell -0.0 from 0.0, because the two compare equal.
  const std::pair<double, double> coords[] = {{0.125, 0.13}, {-0.125, -0.13}, {51.50744, 51.51}, {-0.004, -0.0}};
  for (const auto& [in, out] : coords) EXPECT_DOUBLE_EQ(roundCoordinate(in), out) << in;
  const std::pair<double, std::int64_t> chances[] = {{0.125, 13}, {0.004, 0}, {1.0, 100}, {0.005, 1}, {0.0, 0}};
  for (const auto& [chance, percent] : chances) EXPECT_EQ(chancePercent(chance), percent) << chance;
  // Converting NaN to an integer is undefined in C++, so it must be caught before the cast.
  EXPECT_EQ(chancePercent(std::nan("")), 0);
}

TEST(WeatherRules, Icons) {
  const std::pair<const char*, const char*> cases[] = {{"sunShowers", "rain"},     {"hot", "sun"},
                                                       {"hail", "snow"},           {"blowingDust", "fog"},
                                                       {"clear", "sun"},           {"heavyRain", "rain"},
                                                       {"hurricane", "storm"},     {"cloudy", "cloud"},
                                                       {"partlyCloudy", "partly"}, {"mostlyCloudy", "cloud"},
                                                       {"somethingNew", "cloud"},  {"", "cloud"}};
  for (const auto& [condition, icon] : cases) EXPECT_EQ(weatherIcon(condition), icon) << condition;
}

TEST(WeatherRules, HoursAndMinutes) {
  const double start = 36000;
  // When no point is left from the start hour on, the result is absent, not an empty list.
  EXPECT_EQ(weatherHours({{start - 7200, 1, 0}, {start - 3600, 2, 0}}, start), std::nullopt);
  // The point exactly at the start is kept, and chances become whole percents on the way: 0.125
  // gives 13.
  auto three =
      weatherHours({{start - 3600, 1, 0}, {start, 2, 0.125}, {start + 3600, 3, 0.5}, {start + 7200, 4, 1}}, start);
  ASSERT_TRUE(three);
  EXPECT_EQ(*three, (std::vector<WeatherHour>{{start, 2, 13}, {start + 3600, 3, 50}, {start + 7200, 4, 100}}));
  std::vector<ForecastPoint> many;
  for (int i = 0; i < 10; ++i) many.push_back({start + i * 3600.0, double(i), 0});
  EXPECT_EQ(weatherHours(many, start)->size(), 6u);

  std::vector<ForecastPoint> minutes;
  // Ninety points are cut to sixty. The last one kept is i = 59 with chance 0.59, so its entry is
  // 59.
  for (int i = 0; i < 90; ++i) minutes.push_back({1000.0 + i * 60, 0, 0.01 * i});
  auto m = weatherMinutes(minutes);
  ASSERT_TRUE(m.minutes);
  EXPECT_EQ(m.minutes->size(), 60u);
  EXPECT_EQ(m.minutes->at(59), 59);
  EXPECT_EQ(m.start, 1000);
  auto none = weatherMinutes({});
  EXPECT_FALSE(none.minutes || none.start);
}

TEST(WeatherRules, StartOfHourInLocalTime) {
  // A zone half an hour off UTC shows the local hour is used.
  const char* old = std::getenv("TZ");
  // The text is copied because setenv may invalidate the pointer from getenv. After this, old only
  // tells whether TZ was set at all.
  std::string saved = old ? old : "";
  setenv("TZ", "Asia/Kolkata", 1);
  // The C library may keep using the earlier zone until tzset reads TZ again.
  tzset();
  // 43 minutes 20 seconds past the hour is 2600 seconds, and the half second is dropped too.
  EXPECT_EQ(startOfHour(1700000000.5), 1700000000 - 2600);  // 22:13:20 UTC is 03:43:20 there
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(startOfHour(1700000000), 1700000000 - 800);
  // TZ belongs to the whole process, so leaving it changed would affect tests that run later.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(WeatherRules, Record) {
  WeatherReport report;
  EXPECT_EQ(makeWeatherInfo(report, "Oslo", 0), std::nullopt);  // no daily forecast
  report.temp = 21.5;
  report.feels = 20;
  report.condition = "Mostly Clear";
  report.conditionName = "mostlyClear";
  report.uvIndex = 4.9;
  report.daily = {{25, 12, 0.125}};
  report.hourly = {{0, 21, 0.2}};
  // An empty minute list counts as no minute forecast, so neither minutes nor minutesStart is
  // filled below.
  report.minutely = std::vector<ForecastPoint>{};
  auto info = makeWeatherInfo(report, std::nullopt, 0);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->icon, "sun");
  // Rain comes from the day's 0.125, rounded to 13, not from the hour's 0.2.
  EXPECT_EQ(info->rain, 13);
  EXPECT_EQ(info->uv, 4);
  EXPECT_EQ(info->city, std::nullopt);
  EXPECT_EQ(info->high, 25);
  EXPECT_EQ(info->hours->size(), 1u);
  EXPECT_FALSE(info->minutes || info->minutesStart || info->markLight);
}

TEST(WeatherRules, FailureSchedule) {
  WeatherFailureBook book;
  struct Step {
    bool deliver;
    bool notify;
    double retry;
  };
  // Just the first failure in a row notifies. Three retries wait 60 seconds, later ones 600, and a
  // delivery starts the count again, as the last step shows.
  const Step steps[] = {{false, true, 60},   {false, false, 60}, {false, false, 60}, {false, false, 600},
                        {false, false, 600}, {true, false, 0},   {false, true, 60}};
  for (const auto& s : steps) {
    if (s.deliver) {
      book.deliver();
      EXPECT_FALSE(book.failed());
      EXPECT_EQ(book.failures(), 0);
      continue;
    }
    auto f = book.fail();
    EXPECT_EQ(f.notify, s.notify);
    EXPECT_EQ(f.retryAfter, s.retry);
    EXPECT_TRUE(book.failed());
  }
}

TEST(WeatherRules, LocationAskCompletesOnce) {
  LocationAsk ask;
  int first = 0, second = 0;
  auto seq1 = ask.begin([&] { ++first; });
  auto seq2 = ask.begin([&] { ++second; });  // replaces the first, which is never called
  ask.timedOut(seq1);                        // a different number: nothing
  EXPECT_EQ(second, 0);
  ask.decided();
  ask.timedOut(seq2);  // comes second: finds nothing pending
  ask.decided();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  int third = 0;
  // The reverse order of the case above: the timeout completes the ask, and the decision that
  // follows finds nothing to call.
  auto seq3 = ask.begin([&] { ++third; });
  ask.timedOut(seq3);
  ask.decided();
  EXPECT_EQ(third, 1);
  EXPECT_FALSE(ask.pending());
}
