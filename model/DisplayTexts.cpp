/*
 * Turns times, forecasts, screen states and load samples into short labels, yes-or-no answers,
 * page choices and chart points. The functions keep no state between calls: the present moment
 * comes in as an argument, and an empty optional or list stands for nothing to show. Minute counts
 * go through one guarded conversion, so odd input yields a bounded number. Some results feed
 * others: rainText expects a list already trimmed by minutesFromNow, and samplePath draws what
 * recentSamples selects. Due labels use ICU for zone and locale, whereas dayKey uses the system's
 * local time.
 */
#include "model/DisplayTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "model/LiveState.h"
#include "model/Vocabulary.h"
#include "model/WireRecords.h"

namespace kestrune {

namespace {

const std::string kDot = " \xC2\xB7 ";  // " · "

// Whole minutes between two moments, truncated toward zero. Callers bound their times,
// but a stray value must still not overflow the conversion.
std::int64_t wholeMinutes(double seconds) {
  // NaN passes through trunc and is caught next; infinities are clamped to a range that fits 64
  // bits. 150 seconds give 2, -90 give -1.
  double m = std::trunc(seconds / 60.0);
  if (std::isnan(m)) return 0;
  m = std::clamp(m, -9.0e15, 9.0e15);
  return static_cast<std::int64_t>(m);
}

std::string num(std::int64_t v) { return std::to_string(v); }

}  // namespace

std::optional<std::string> untilText(std::optional<double> time, double now) {
  // Written as a negated comparison so that a NaN time also gives nothing.
  if (!time || !(*time > now)) return std::nullopt;
  std::int64_t m = wholeMinutes(*time - now);
  // Less than a minute left still reads "1m", never "0m". Further down, 252 minutes give "4h 12m"
  // and 10020 give "6d 23h", the odd minutes being dropped once days appear.
  if (m <= 59) return num(std::max<std::int64_t>(m, 1)) + "m";
  if (m <= 1439) return num(m / 60) + "h " + num(m % 60) + "m";
  return num(m / 1440) + "d " + num((m % 1440) / 60) + "h";
}

std::optional<std::string> sessionsText(std::int64_t count, std::int64_t minutes) {
  if (count < 1) return std::nullopt;
  std::string duration;
  if (minutes <= 59)
    duration = num(minutes) + "m";
  else if (minutes % 60 == 0)
    duration = num(minutes / 60) + "h";
  else
    duration = num(minutes / 60) + "h " + num(minutes % 60) + "m";
  return "Today: " + num(count) + " session" + (count == 1 ? "" : "s") + kDot + duration;
}

std::vector<std::int64_t> minutesFromNow(const std::optional<std::vector<std::int64_t>>& minutes,
                                         std::optional<double> minutesStart, double now) {
  if (!minutes || !minutesStart) return {};
  // k is the number of entries already past, one per minute. With 60 entries and 150 seconds gone,
  // k is 2 and 58 remain. The two tests below keep begin() + k inside the list; a forecast that
  // starts in the future is returned whole.
  std::int64_t k = wholeMinutes(now - *minutesStart);
  auto n = static_cast<std::int64_t>(minutes->size());
  if (k >= n) return {};
  if (k <= 0) return *minutes;
  return std::vector<std::int64_t>(minutes->begin() + k, minutes->end());
}

std::vector<std::int64_t> minutesFromNow(const WeatherInfo& weather, double now) {
  return minutesFromNow(weather.minutes, weather.minutesStart, now);
}

std::optional<std::string> rainText(const std::vector<std::int64_t>& minutes) {
  if (minutes.size() < 10) return std::nullopt;
  // Besides silencing low chances, this guarantees that the last search below finds an entry of 20
  // or more, so its result can be dereferenced unchecked.
  if (*std::max_element(minutes.begin(), minutes.end()) < 20) return std::nullopt;
  auto indexOf = [&](auto pred) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < minutes.size(); ++i)
      if (pred(minutes[i])) return i;
    return std::nullopt;
  };
  // Rain counts as begun at 50 but as over only below 30, so a dip to 40 does not end it: 60, 40,
  // 25 gives "Rain stops in 2 min". The index serves as the minute count because the first entry
  // is the present minute.
  if (minutes[0] >= 50) {
    if (auto i = indexOf([](std::int64_t v) { return v < 30; })) return "Rain stops in " + std::to_string(*i) + " min";
    return std::string("Rain for the next hour");
  }
  if (auto i = indexOf([](std::int64_t v) { return v >= 50; })) return "Rain in " + std::to_string(*i) + " min";
  auto i = indexOf([](std::int64_t v) { return v >= 20; });
  if (*i == 0) return std::string("Rain possible now");
  return "Rain possible in " + std::to_string(*i) + " min";
}

std::string uvText(std::int64_t uv) {
  const char* word = uv < 8 ? "High" : uv <= 10 ? "Very high" : "Extreme";
  return "UV " + num(uv) + kDot + word;
}

std::optional<std::string> feelsText(double temp, std::optional<double> feels) {
  // The unrounded difference decides, and a NaN fails the comparison and gives nothing, so it
  // never reaches the integer conversion below.
  if (!feels || !(std::fabs(*feels - temp) >= 2)) return std::nullopt;
  double rounded = std::clamp(std::round(*feels), -9.0e15, 9.0e15);
  return "Feels like " + num(static_cast<std::int64_t>(rounded)) + "\xC2\xB0" + kDot +
         (temp < *feels ? "warmer" : "cooler");
}

std::optional<std::string> feelsText(const WeatherInfo& weather) { return feelsText(weather.temp, weather.feels); }

namespace {

std::string toUtf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// Lets the locale choose order and separators for the requested fields. A failure at any ICU step
// gives an empty string, not an error.
std::string formatSkeleton(const char* skeleton, UDate date, const icu::Locale& locale, const icu::TimeZone& zone) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> gen(icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return {};
  icu::UnicodeString pattern = gen->getBestPattern(icu::UnicodeString(skeleton), status);
  if (U_FAILURE(status)) return {};
  icu::SimpleDateFormat format(pattern, locale, status);
  if (U_FAILURE(status)) return {};
  // Set explicitly so that a locale with another default calendar still gets Gregorian dates.
  // adoptCalendar takes ownership; until then a failure has to delete it here.
  auto* calendar = new icu::GregorianCalendar(zone, locale, status);
  if (U_FAILURE(status)) {
    delete calendar;
    return {};
  }
  format.adoptCalendar(calendar);
  icu::UnicodeString out;
  format.format(date, out);
  return toUtf8(out);
}

}  // namespace

DueLabel dueLabel(std::optional<double> due, bool allDay, double now, const DueCalendar& cal) {
  if (!due) return {"", false};
  icu::Locale locale =
      cal.locale.empty() ? icu::Locale::getDefault() : icu::Locale::createCanonical(cal.locale.c_str());
  std::unique_ptr<icu::TimeZone> zone(cal.timeZone.empty()
                                          ? icu::TimeZone::createDefault()
                                          : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(cal.timeZone)));
  UDate d = *due * 1000.0;
  UDate nowMs = now * 1000.0;

  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar calendar(*zone, locale, status);
  // Stays empty when the calendar fails, and an all-day item then never counts as overdue.
  std::optional<UDate> startOfToday;
  std::int64_t days = 0;  // "Today" when the calendar cannot tell
  if (U_SUCCESS(status)) {
    calendar.setTime(nowMs, status);
    // ICU's Julian day changes at local midnight, so the difference of two counts calendar days,
    // not spans of 24 hours: 23:50 to 00:10 is one day, and clock changes or a new year need no
    // special case.
    std::int32_t todayJd = calendar.get(UCAL_JULIAN_DAY, status);
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    UDate start = calendar.getTime(status);
    calendar.setTime(d, status);
    std::int32_t dueJd = calendar.get(UCAL_JULIAN_DAY, status);
    if (U_SUCCESS(status)) {
      startOfToday = start;
      days = static_cast<std::int64_t>(dueJd) - todayJd;
    }
  }
  // An all-day item stays current through its whole day; a timed one is overdue as soon as its
  // moment has passed.
  bool overdue = allDay ? (startOfToday && d < *startOfToday) : d < nowMs;

  std::string dayText;
  if (days == 0)
    dayText = "Today";
  else if (days == -1)
    dayText = "Yesterday";
  else if (days == 1)
    dayText = "Tomorrow";
  else
    dayText = formatSkeleton(days >= -6 && days <= 6 ? "EEE" : "dMMM", d, locale, *zone);

  const std::string overduePrefix = "Overdue" + kDot;
  if (allDay) return {overdue ? overduePrefix + dayText : dayText, overdue};
  // The j in the skeleton takes the 12 or 24 hour clock from the locale.
  std::string timeText = formatSkeleton("jmm", d, locale, *zone);
  if (!overdue) return {dayText + " " + timeText, false};
  // An overdue item from today shows its time; one from another day shows just the day.
  return {overduePrefix + (days == 0 ? timeText : dayText), true};
}

std::string intervalLabel(std::int64_t minutes) {
  if (minutes % 60 == 0) return num(minutes / 60) + " h";
  if (minutes == 90) return "1.5 h";
  return num(minutes) + " min";
}

double waterStart(double now, std::optional<std::int64_t> every) {
  // For 45 minutes the start is now + 600 - 2700, and one interval of 2700 seconds later is now +
  // 600.
  return now + 600.0 - static_cast<double>(every.value_or(60)) * 60.0;
}

std::string zoneCity(const std::string& identifier) {
  for (const auto& choice : zoneChoices())
    if (choice.id == identifier) return choice.city;
  std::string last;
  std::size_t begin = 0;
  // Keeps the last non-empty component, so a trailing slash does no harm. With no component at
  // all, the identifier comes back unchanged.
  while (begin <= identifier.size()) {
    std::size_t end = identifier.find('/', begin);
    if (end == std::string::npos) end = identifier.size();
    if (end > begin) last = identifier.substr(begin, end - begin);
    begin = end + 1;
  }
  if (last.empty()) return identifier;
  std::replace(last.begin(), last.end(), '_', ' ');
  return last;
}

std::string dayKey(double date) {
  int year = 0, month = 0, day = 0;
  // Keeps the cast to time_t in range. A date refused here, or by localtime_r, gives "0000-00-00".
  if (std::isfinite(date) && std::fabs(date) < 1e15) {
    std::time_t t = static_cast<std::time_t>(std::floor(date));
    std::tm parts{};
    if (localtime_r(&t, &parts)) {
      year = parts.tm_year + 1900;
      month = parts.tm_mon + 1;
      day = parts.tm_mday;
    }
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

std::string linkSuffix(const std::string& label, std::optional<bool> wifi) {
  if (!wifi) return label;
  return label + kDot + (*wifi ? "Wi-Fi" : "USB");
}

PageSwitch appPageSwitch(const std::optional<std::string>& appPage, const std::optional<std::string>& shown,
                         const std::optional<std::string>& saved) {
  // From page Home, an app with page A gives show A, saved Home; an app with page B then gives
  // show B, still saved Home, since an existing return page wins over the shown one. An app
  // without a page brings Home back and clears the saved page.
  if (!appPage) return {saved, std::nullopt};
  if (appPage != shown) return {appPage, saved ? saved : shown};
  return {std::nullopt, saved};
}

bool allActiveScreensIn(const std::vector<Screen>& screens, const std::set<std::string>& ids) {
  // Screens that are off or disconnected pass, and so does an empty list.
  return std::all_of(screens.begin(), screens.end(),
                     [&](const Screen& s) { return !(s.on && s.connected) || ids.count(s.id) > 0; });
}

std::vector<Sample> recentSamples(const std::vector<Sample>& samples, double now) {
  std::optional<Sample> before;
  std::vector<Sample> recent;
  for (const auto& s : samples) {
    if (now - s.time > 60)
      before = s;
    else
      recent.push_back(s);
  }
  // Gives the value that held when the window opened; without it a chart would lack its left edge.
  // Samples are expected in ascending time, and one exactly 60 seconds old is still recent.
  if (before) recent.insert(recent.begin(), *before);
  return recent;
}

bool sustainedHigh(const std::vector<Sample>& samples, double now) {
  const double start = now - 30;
  std::optional<Sample> before;
  std::vector<Sample> inside;
  for (const auto& s : samples) {
    if (s.time <= start)
      before = s;
    else
      inside.push_back(s);
  }
  // Without a sample from before the window, the first one may come at most 4 seconds after its
  // start: with now 100 the start is 70, so 73 will do and 75 is too late to vouch for the full 30
  // seconds.
  if (!before && (samples.empty() || samples.front().time > start + 4)) return false;
  if (before && !(before->value >= 0.85)) return false;
  for (const auto& s : inside)
    if (!(s.value >= 0.85)) return false;
  return before.has_value() || !inside.empty();
}

std::vector<ChartPoint> samplePath(const std::vector<Sample>& samples, double now) {
  std::vector<ChartPoint> points;
  for (const auto& s : recentSamples(samples, now)) {
    double x = std::clamp((s.time - now) / 60.0 + 1.0, 0.0, 1.0);
    double y = std::clamp(s.value, 0.0, 1.0);
    // Carries the previous height to the new x first, which makes a step, not a slope. A sample 30
    // seconds old lands at x 0.5, and the one from before the window is clamped to 0.
    if (!points.empty()) points.push_back({x, points.back().y});
    points.push_back({x, y});
  }
  if (!points.empty()) points.push_back({1.0, points.back().y});
  return points;
}

}  // namespace kestrune
