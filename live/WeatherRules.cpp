/*
 * Turns a weather report into the record the widget shows and keeps the small states around
 * fetching it. makeWeatherInfo draws on the helpers for the icon, the hours, the minutes and the
 * percents, and works only from its arguments. The failure book and the location request are
 * separate state machines that hold their own counters and take no lock, so calls on one object
 * must not overlap.
 */
#include "live/WeatherRules.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>

namespace kestrune {

double roundCoordinate(double degrees) { return std::round(degrees * 100) / 100; }

std::int64_t chancePercent(double chance) {
  // Rounding comes after scaling, so 0.125 becomes 12.5 and then 13.
  double percent = std::round(chance * 100);
  if (!std::isfinite(percent)) return 0;
  // Converting a double outside the 64-bit range is undefined, so the value is bounded before the
  // cast; NaN and infinity have already returned 0.
  return static_cast<std::int64_t>(std::clamp(percent, -1e15, 1e15));
}

std::string weatherIcon(std::string_view condition) {
  static const std::map<std::string_view, const char*> icons{
      {"blizzard", "snow"},
      {"blowingSnow", "snow"},
      {"flurries", "snow"},
      {"hail", "snow"},
      {"heavySnow", "snow"},
      {"sleet", "snow"},
      {"snow", "snow"},
      {"sunFlurries", "snow"},
      {"wintryMix", "snow"},
      {"drizzle", "rain"},
      {"freezingDrizzle", "rain"},
      {"freezingRain", "rain"},
      {"heavyRain", "rain"},
      {"rain", "rain"},
      {"sunShowers", "rain"},
      {"blowingDust", "fog"},
      {"foggy", "fog"},
      {"haze", "fog"},
      {"smoky", "fog"},
      {"clear", "sun"},
      {"hot", "sun"},
      {"mostlyClear", "sun"},
      {"hurricane", "storm"},
      {"isolatedThunderstorms", "storm"},
      {"scatteredThunderstorms", "storm"},
      {"strongStorms", "storm"},
      {"thunderstorms", "storm"},
      {"tropicalStorm", "storm"},
      {"partlyCloudy", "partly"},
  };
  // Conditions without a row, such as "cloudy" and "unknown", get the cloud icon.
  auto it = icons.find(condition);
  return it == icons.end() ? "cloud" : it->second;
}

double startOfHour(double now) {
  if (!std::isfinite(now)) return now;
  std::time_t whole = static_cast<std::time_t>(std::floor(now));
  std::tm local{};
  if (!localtime_r(&whole, &local)) return now;
  // Minutes and seconds come from local time, so zones offset by half an hour get their own hour
  // start. At 10:47:20 this takes off 47 * 60 + 20 = 2840 seconds.
  return static_cast<double>(whole) - local.tm_min * 60 - local.tm_sec;
}

std::optional<std::vector<WeatherHour>> weatherHours(const std::vector<ForecastPoint>& hourly, double hourStart) {
  std::vector<WeatherHour> out;
  for (const auto& p : hourly) {
    // The negated test also skips a point whose time is NaN. Points are taken in list order
    // without sorting.
    if (!(p.time >= hourStart)) continue;
    out.push_back(WeatherHour{p.time, p.temp, chancePercent(p.chance)});
    if (out.size() == 6) break;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

WeatherMinutes weatherMinutes(const std::vector<ForecastPoint>& minutely) {
  if (minutely.empty()) return {};
  WeatherMinutes out;
  out.minutes.emplace();
  for (size_t i = 0; i < minutely.size() && i < 60; ++i) out.minutes->push_back(chancePercent(minutely[i].chance));
  out.start = minutely.front().time;
  return out;
}

std::optional<WeatherInfo> makeWeatherInfo(const WeatherReport& report, const std::optional<std::string>& city,
                                           double hourStart) {
  if (report.daily.empty()) return std::nullopt;
  const auto& today = report.daily.front();
  WeatherInfo info;
  info.city = city;
  info.temp = report.temp;
  info.high = today.high;
  info.low = today.low;
  info.condition = report.condition;
  info.icon = weatherIcon(report.conditionName);
  info.hours = weatherHours(report.hourly, hourStart);
  info.rain = chancePercent(today.chance);
  info.feels = report.feels;
  // The UV index is cut, not rounded: 5.9 shows as 5.
  double uv = std::trunc(report.uvIndex);
  info.uv = std::isfinite(uv) ? static_cast<std::int64_t>(std::clamp(uv, -1e15, 1e15)) : 0;
  if (report.minutely) {
    auto minutes = weatherMinutes(*report.minutely);
    info.minutes = std::move(minutes.minutes);
    info.minutesStart = minutes.start;
  }
  info.markLight = report.markLight;
  info.markDark = report.markDark;
  info.legal = report.legal;
  return info;
}

WeatherFailureBook::Failure WeatherFailureBook::fail() {
  ++failures_;
  Failure f;
  // Only the first failure after a delivery asks for a notice; later ones find failed_ already set
  // until deliver() clears it.
  f.notify = !failed_;
  failed_ = true;
  f.retryAfter = failures_ < 4 ? 60 : 600;
  return f;
}

std::int64_t LocationAsk::begin(std::function<void()> completion) {
  // Raising the number with each request makes the time-out of a replaced request fail its
  // comparison in timedOut().
  asking_ = std::move(completion);
  return ++seq_;
}

void LocationAsk::finish() {
  if (!asking_) return;
  auto completion = std::move(asking_);
  // The member is emptied before the call, so a completion that begins a new request doesn't have
  // it wiped afterwards, and a late answer or time-out finds nothing to call.
  asking_ = nullptr;
  completion();
}

}  // namespace kestrune
