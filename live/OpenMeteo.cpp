/*
 * Builds the addresses of the forecast and place look-ups and reads their JSON replies. Small
 * helpers fetch one value each and answer with nothing when it is missing or of the wrong type.
 * The two parse functions then decide what a gap means: a fallback value, a skipped row or no
 * result at all.
 */
#include "live/OpenMeteo.h"

#include <cmath>
#include <cstdio>

#include "live/WeatherCodes.h"
#include "model/JsonCoding.h"

namespace kestrune {

namespace {

// Two decimals: the position was rounded to that already, and nothing finer is sent.
std::string degrees(double value) {
  // 52.5163 becomes "52.52".
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Missing keys, wrong types and non-finite values all look the same to the caller, who either
// gives up or falls back with value_or.
std::optional<double> number(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  double v = it->get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// The entry i of the array object[key], when it is a finite number.
std::optional<double> entry(const Json& object, const char* key, std::size_t i) {
  // The arrays of a section are read side by side by index, so one shorter than "time" has to give
  // nothing here instead of being read past its end.
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || !it->is_array() || i >= it->size() || !(*it)[i].is_number()) return std::nullopt;
  double v = (*it)[i].get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// A missing or wrongly typed array has length 0, so the loops over it do not run.
std::size_t length(const Json& object, const char* key) {
  if (!object.is_object()) return 0;
  auto it = object.find(key);
  return it != object.end() && it->is_array() ? it->size() : 0;
}

// An empty string counts as absent, which lets parsePlaceName move on to its next key. The caller
// has already checked that the value is an object.
std::optional<std::string> text(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  auto s = it->get<std::string>();
  if (s.empty()) return std::nullopt;
  return s;
}

}  // namespace

std::string forecastURL(const std::string& host, double latitude, double longitude, bool fahrenheit) {
  std::string url = "https://" + host + "/v1/forecast?latitude=" + degrees(latitude) +
                    "&longitude=" + degrees(longitude) +
                    "&current=temperature_2m,apparent_temperature,weather_code,uv_index"
                    "&hourly=temperature_2m,precipitation_probability"
                    "&daily=temperature_2m_max,temperature_2m_min,precipitation_probability_max"
                    "&timezone=auto&forecast_days=2&timeformat=unixtime";
  if (fahrenheit) url += "&temperature_unit=fahrenheit";
  return url;
}

std::optional<WeatherReport> parseForecast(std::string_view body) {
  auto json = parseJson(body);
  if (!json || !json->is_object()) return std::nullopt;
  const Json& current = (*json)["current"];
  auto temp = number(current, "temperature_2m");
  auto code = number(current, "weather_code");
  // Only the temperature and the weather code are indispensable; what follows has a fallback or
  // may be left empty.
  if (!temp || !code) return std::nullopt;
  WeatherReport report;
  report.temp = *temp;
  // Without an apparent temperature the measured one stands in, so the report shows no difference
  // between them.
  report.feels = number(current, "apparent_temperature").value_or(*temp);
  // A code past the range of int names no condition (and cannot be converted).
  const auto condition = weatherCondition(std::fabs(*code) < 1e9 ? static_cast<int>(*code) : -1);
  report.conditionName = condition.name;
  report.condition = condition.text;
  report.uvIndex = number(current, "uv_index").value_or(0);

  const Json& hourly = (*json)["hourly"];
  // "time" sets how many rows are tried. An hour lacking its time or temperature is skipped, so
  // positions in report.hourly need not match those in the reply; each entry carries its own time
  // for that reason. Rain chance turns from percent into a fraction: 40 becomes 0.4.
  for (std::size_t i = 0; i < length(hourly, "time"); ++i) {
    auto time = entry(hourly, "time", i);
    auto t = entry(hourly, "temperature_2m", i);
    if (!time || !t) continue;
    report.hourly.push_back({*time, *t, entry(hourly, "precipitation_probability", i).value_or(0) / 100});
  }
  const Json& daily = (*json)["daily"];
  for (std::size_t i = 0; i < length(daily, "time"); ++i) {
    // A day needs both its high and its low; a missing rain chance alone does not drop it.
    auto high = entry(daily, "temperature_2m_max", i);
    auto low = entry(daily, "temperature_2m_min", i);
    if (!high || !low) continue;
    report.daily.push_back({*high, *low, entry(daily, "precipitation_probability_max", i).value_or(0) / 100});
  }
  report.legal = weatherLegalPage;
  return report;
}

std::string placeLookupURL(const std::string& host, double latitude, double longitude) {
  return "https://" + host + "/reverse?format=jsonv2&zoom=10&addressdetails=1&lat=" + degrees(latitude) +
         "&lon=" + degrees(longitude);
}

std::optional<std::string> parsePlaceName(std::string_view body) {
  auto json = parseJson(body);
  if (!json || !json->is_object()) return std::nullopt;
  auto it = json->find("address");
  if (it == json->end() || !it->is_object()) return std::nullopt;
  // The order is the preference: a reply with both "town" and "state" gives the town, and the
  // state is used only when the four keys before it give no name.
  for (const char* key : {"city", "town", "village", "municipality", "state", "region"})
    if (auto name = text(*it, key)) return name;
  return std::nullopt;
}

}  // namespace kestrune
