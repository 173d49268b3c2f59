#pragma once
// The WMO weather interpretation codes of the forecast service, as the condition names
// the weather icons are chosen by and the texts the widget shows.
#include <string_view>

namespace kestrune {

struct WeatherCondition {
  std::string_view name;  // camel case, as weatherIcon takes it
  std::string_view text;  // what the widget shows
};

// The condition of a WMO code; codes outside the table are "Unknown" (drawn as cloud).
WeatherCondition weatherCondition(int wmoCode);

}  // namespace kestrune
