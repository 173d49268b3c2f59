#pragma once
// The weather service of the Linux desktop: Open-Meteo's keyless forecast for the
// numbers and OpenStreetMap Nominatim's reverse look-up for the place name. Builds the
// requests and reads the replies; the requests themselves are made by the caller.
#include <optional>
#include <string>
#include <string_view>

#include "live/WeatherRules.h"

namespace kestrune {

// The hosts asked. Settings of the program, not of the user; tests send every request
// to a local server through the HTTPS client instead.
struct WeatherHosts {
  std::string forecast = "api.open-meteo.com";
  std::string places = "nominatim.openstreetmap.org";
};

// The page the widget links to as the data's source.
inline constexpr const char* weatherLegalPage = "https://open-meteo.com/";
inline constexpr double weatherRequestTimeout = 15;
inline constexpr std::size_t forecastReplyLimit = 256 * 1024;
inline constexpr std::size_t placeReplyLimit = 64 * 1024;

// Current conditions, two days of hourly temperature and rain chance, and the daily high,
// low and rain chance, in the user's unit, with times in seconds since 1970.
std::string forecastURL(const std::string& host, double latitude, double longitude, bool fahrenheit);

// The report of a forecast reply, with `legal` set; nothing when the reply lacks the
// current conditions or is no forecast at all. Hours whose temperature is missing are
// left out, a missing rain chance counts as none.
std::optional<WeatherReport> parseForecast(std::string_view body);

// The reverse look-up of a (rounded) position, at town level.
std::string placeLookupURL(const std::string& host, double latitude, double longitude);

// The town of a look-up reply (city, town, village or municipality), else its state or
// region; nothing when it names neither.
std::optional<std::string> parsePlaceName(std::string_view body);

}  // namespace kestrune
