#pragma once
// The short texts and small decisions the iPad's widgets show, kept in the shared model
// so both ends agree on them word for word. Every rule is a pure function; those that
// need the present moment take it as an argument. Times are seconds since 1970.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrune {

struct WeatherInfo;
struct Screen;

// Time left until a moment: "30m", "4h 12m", "6d 23h"; nothing when it is not ahead.
std::optional<std::string> untilText(std::optional<double> time, double now);

// "Today: 3 sessions · 1h 15m"; nothing when there were no sessions.
std::optional<std::string> sessionsText(std::int64_t count, std::int64_t minutes);

// The minute forecast from now on (the entries before the present minute dropped).
std::vector<std::int64_t> minutesFromNow(const std::optional<std::vector<std::int64_t>>& minutes,
                                         std::optional<double> minutesStart, double now);
std::vector<std::int64_t> minutesFromNow(const WeatherInfo& weather, double now);

// The rain outlook of the coming hour from per-minute chances in percent.
std::optional<std::string> rainText(const std::vector<std::int64_t>& minutes);

std::string uvText(std::int64_t uv);

// "Feels like 24° · warmer"; nothing when feels is absent or within 2 degrees of temp.
std::optional<std::string> feelsText(double temp, std::optional<double> feels);
std::optional<std::string> feelsText(const WeatherInfo& weather);

// The calendar a due label is reckoned in: a Gregorian calendar in the given time zone
// (an ICU/Olson identifier; empty means the system's) and locale (empty means the
// current one).
struct DueCalendar {
  std::string timeZone;
  std::string locale;
};

struct DueLabel {
  std::string text;
  bool overdue = false;
  bool operator==(const DueLabel&) const = default;
};

// The due line of a reminder: "Today 10:13", "Tomorrow", "Overdue · Yesterday", …
DueLabel dueLabel(std::optional<double> due, bool allDay, double now, const DueCalendar& calendar);

// "1 h", "1.5 h", "45 min".
std::string intervalLabel(std::int64_t minutes);

// The moment a water reminder counts its intervals from: the first reminder falls ten
// minutes after now whatever the interval (absent means 60 minutes).
double waterStart(double now, std::optional<std::int64_t> every);

// The city of a time zone: the name the zone table gives it, else the identifier's last
// component with underscores as spaces, else the identifier unchanged.
std::string zoneCity(const std::string& identifier);

// "2026-03-07": the date in the local time zone, Gregorian calendar, ASCII digits.
std::string dayKey(double date);

// "Mac", "Mac · Wi-Fi" (true) or "Mac · USB" (false).
std::string linkSuffix(const std::string& label, std::optional<bool> wifi);

struct PageSwitch {
  std::optional<std::string> show;   // the page to bring forward, if any
  std::optional<std::string> saved;  // the return page to keep
  bool operator==(const PageSwitch&) const = default;
};

// Which page to show when the front application changes, and which page to return to.
PageSwitch appPageSwitch(const std::optional<std::string>& appPage, const std::optional<std::string>& shown,
                         const std::optional<std::string>& saved);

// True when every display that is on and connected has its id in ids.
bool allActiveScreensIn(const std::vector<Screen>& screens, const std::set<std::string>& ids);

struct Sample {
  double time = 0;
  double value = 0;
  bool operator==(const Sample&) const = default;
};

struct ChartPoint {
  double x = 0;
  double y = 0;
  bool operator==(const ChartPoint&) const = default;
};

// The samples of the last minute, preceded by the last one before that window.
std::vector<Sample> recentSamples(const std::vector<Sample>& samples, double now);

// Whether the value stayed at 0.85 or more for the last 30 seconds.
bool sustainedHigh(const std::vector<Sample>& samples, double now);

// The points of a step chart of recentSamples on the unit square; the right edge is now.
std::vector<ChartPoint> samplePath(const std::vector<Sample>& samples, double now);

}  // namespace kestrune
