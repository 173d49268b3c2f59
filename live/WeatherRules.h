#pragma once
// The rules of the weather widget that need no weather service: the rounded position,
// the icon of a condition, the forecast points kept, the record built from a report,
// and the failure count with its retry schedule.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/LiveState.h"

namespace kestrune {

// A coordinate rounded to 2 decimals of a degree, halves away from zero.
double roundCoordinate(double degrees);

// A chance between 0 and 1 as a whole percent, halves away from zero.
std::int64_t chancePercent(double chance);

// The icon key of a weather condition ("sun", "partly", "cloud", "fog", "rain", "snow",
// "storm"); conditions are named in camel case ("sunShowers", "mostlyClear").
std::string weatherIcon(std::string_view condition);

// The start of the local hour that holds `now` (seconds since 1970).
double startOfHour(double now);

struct ForecastPoint {
  double time = 0;  // seconds since 1970
  double temp = 0;
  double chance = 0;  // 0…1
};

// Up to 6 points from the start of the current hour on; nothing when none is left.
std::optional<std::vector<WeatherHour>> weatherHours(const std::vector<ForecastPoint>& hourly, double hourStart);

struct WeatherMinutes {
  std::optional<std::vector<std::int64_t>> minutes;
  std::optional<double> start;
};
// The percents of the first 60 minute points and the time of the first one; both
// absent without points.
WeatherMinutes weatherMinutes(const std::vector<ForecastPoint>& minutely);

// What a weather service reported, in the unit the user reads.
struct WeatherReport {
  double temp = 0;
  double feels = 0;
  std::string condition;      // the service's description text
  std::string conditionName;  // the condition's camel-case name, for the icon
  double uvIndex = 0;
  struct Day {
    double high = 0, low = 0, chance = 0;
  };
  std::vector<Day> daily;  // today first
  std::vector<ForecastPoint> hourly;
  std::optional<std::vector<ForecastPoint>> minutely;
  std::optional<std::string> markLight, markDark, legal;
};

// The widget's record; nothing when the daily forecast is empty (nothing is delivered
// then, and no failure counted).
std::optional<WeatherInfo> makeWeatherInfo(const WeatherReport& report, const std::optional<std::string>& city,
                                           double hourStart);

// Failures since the last delivery and the retry they call for.
class WeatherFailureBook {
 public:
  struct Failure {
    bool notify = false;    // the failed flag just turned on
    double retryAfter = 0;  // seconds: 60 for the first three failures, then 600
  };
  Failure fail();
  void deliver() {
    failures_ = 0;
    failed_ = false;
  }
  bool failed() const { return failed_; }
  int failures() const { return failures_; }

 private:
  int failures_ = 0;
  bool failed_ = false;
};

// A location permission request: its completion is called at most once, when the
// answer comes or when its 60 s pass first; a newer request drops an older one's
// completion without calling it.
class LocationAsk {
 public:
  // Starts a request; gives the number its time-out must carry.
  std::int64_t begin(std::function<void()> completion);
  // The permission became decided (granted or refused).
  void decided() { finish(); }
  // The time-out of request `seq` fired.
  void timedOut(std::int64_t seq) {
    if (seq == seq_) finish();
  }
  bool pending() const { return static_cast<bool>(asking_); }

 private:
  void finish();
  std::function<void()> asking_;
  std::int64_t seq_ = 0;
};

inline constexpr double weatherRefreshSeconds = 1800;
inline constexpr double weatherRefreshTolerance = 120;
inline constexpr double locationAskTimeout = 60;

}  // namespace kestrune
