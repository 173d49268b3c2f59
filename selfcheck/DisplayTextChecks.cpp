/*
 * Checks the wording and the small calculations behind the widgets: focus totals, the rain
 * outlook, UV and feels-like lines, sustained load and the chart path. Inputs are fixed values
 * built here, and times are plain numbers of seconds. The forecast checks are chained: rainWeather
 * supplies the minutes, minutesFromNow cuts off those already past, and rainText words what is
 * left.
 */
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "model/DisplayTexts.h"
#include "model/LiveState.h"
#include "model/Vocabulary.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {
namespace {

using Opt = std::optional<std::string>;

// Minutes before 30 get 0 and the rest 60, so the rain starts exactly half an hour in.
std::vector<std::int64_t> rainFromMinute30(const std::vector<std::int64_t>& minutes) {
  std::vector<std::int64_t> out;
  for (auto m : minutes) out.push_back(m < 30 ? 0 : 60);
  return out;
}

WeatherInfo rainWeather() {
  WeatherInfo w;
  w.temp = 20;
  w.high = 24;
  w.low = 15;
  w.condition = "x";
  w.icon = "sun";
  w.feels = 24;
  std::vector<std::int64_t> minutes;
  for (int i = 0; i < 60; ++i) minutes.push_back(i);
  w.minutes = rainFromMinute30(minutes);
  // With the forecast starting at 0, the times passed to minutesFromNow are simply seconds into
  // it.
  w.minutesStart = 0;
  return w;
}

std::vector<double> sampleTimes(const std::vector<Sample>& samples) {
  std::vector<double> out;
  for (const auto& s : samples) out.push_back(s.time);
  return out;
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(104, widgetDisplayTextChecks) {
  // The focus summary.
  expectEqual(sessionsText(0, 0), Opt());
  expectEqual(sessionsText(1, 25), Opt("Today: 1 session · 25m"));
  // 75 minutes become 1h 15m. An even 120 gives "2h" without a zero minute part, and 59 stays in
  // minutes.
  expectEqual(sessionsText(3, 75), Opt("Today: 3 sessions · 1h 15m"));
  expectEqual(sessionsText(2, 120), Opt("Today: 2 sessions · 2h"));
  expectEqual(sessionsText(2, 59), Opt("Today: 2 sessions · 59m"));

  // The minute forecast.
  const WeatherInfo weather = rainWeather();
  // 600 seconds are ten minutes gone, so 50 of 60 remain. Past the end nothing is left, and a time
  // before the start keeps all 60.
  expectEqual(minutesFromNow(weather, 600).size(), 50u);
  check(minutesFromNow(weather, 99999).empty());
  expectEqual(minutesFromNow(weather, -5).size(), 60u);

  // The rain outlook.
  std::vector<std::int64_t> elevenDry(10, 0);
  // Eleven values, ten of 0 and one of 5, show that a chance of 5 is too low to be mentioned.
  elevenDry.push_back(5);
  expectEqual(rainText(minutesFromNow(weather, 0)), Opt("Rain in 30 min"));
  expectEqual(rainText(elevenDry), Opt());
  // Two minutes of data give no text, however high the chance.
  expectEqual(rainText({90, 90}), Opt());
  // The first low value, 20, is at index 3, hence "in 3 min". Further down, a 30 gives only
  // "possible", not a plain "Rain".
  expectEqual(rainText({80, 80, 60, 20, 0, 0, 0, 0, 0, 0}), Opt("Rain stops in 3 min"));
  expectEqual(rainText(std::vector<std::int64_t>(12, 70)), Opt("Rain for the next hour"));
  expectEqual(rainText({0, 0, 30, 30, 0, 0, 0, 0, 0, 0}), Opt("Rain possible in 2 min"));
  expectEqual(rainText({30, 0, 0, 0, 0, 0, 0, 0, 0, 0}), Opt("Rain possible now"));

  // UV and feels-like lines.
  expectEqual(uvText(6), std::string("UV 6 · High"));
  expectEqual(uvText(9), std::string("UV 9 · Very high"));
  expectEqual(uvText(12), std::string("UV 12 · Extreme"));
  expectEqual(feelsText(weather), Opt("Feels like 24° · warmer"));
  WeatherInfo close;
  close.temp = 20;
  close.high = 1;
  close.low = 1;
  close.feels = 21;
  // One degree above the real temperature is too little for a line; the four degrees above were
  // enough.
  expectEqual(feelsText(close), Opt());

  // The volume widget's press values.
  check(muteActions() == TextSet{"mute", "unmute"});

  // Sustained high load.
  const std::vector<Sample> busy{{0, 0.9}, {10, 0.95}, {20, 0.9}, {30, 0.9}};
  check(sustainedHigh(busy, 31));
  check(sustainedHigh(busy, 31));
  // The load is just as high as in busy, but it began only 6 seconds before 31.
  check(!sustainedHigh({{25, 0.9}, {30, 0.9}}, 31));
  auto dropped = busy;
  dropped.push_back({31, 0.2});
  check(!sustainedHigh(dropped, 32));
  check(!sustainedHigh({}, 5));
  // A sample holds until the next one, so a single 0.9 at 0 still counts at 100. A later low
  // sample ends the run.
  check(sustainedHigh({{0, 0.9}}, 100));
  check(!sustainedHigh({{0, 0.5}}, 100));
  check(!sustainedHigh({{0, 0.9}, {90, 0.4}}, 100));

  // The chart window and path.
  expectEqual(sampleTimes(recentSamples({{0, 0.1}, {5, 0.15}, {50, 0.2}}, 70)), std::vector<double>{5, 50});
  // A sample older than the window is kept when it is the latest before it, as its value still
  // holds when the window opens.
  expectEqual(recentSamples({{0, 0.9}}, 500).size(), 1u);
  check(samplePath({}, 5).empty());
  // At time 60 the sample from 40 is 20 seconds old, and 1 - 20/60 gives x = 0.667. The one from
  // 55 would lie at 0.917, so the end at x = 1 shows its value being carried on to now.
  auto path = samplePath({{40, 0.2}, {55, 0.8}}, 60);
  check(!path.empty());
  check(std::fabs(path.front().x - 0.6666666666666667) < 0.001);
  check(path.front().y == 0.2);
  check(path.back().x == 1.0 && path.back().y == 0.8);
  for (const auto& p : path) check(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1);
}

}  // namespace kestrune::selfcheck
