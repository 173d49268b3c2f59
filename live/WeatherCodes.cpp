/*
 * Maps a numeric forecast code to a condition name and a display text by exact lookup in a
 * constant table. The table is built on the first call and shared by later ones. Both strings are
 * views of literals, so a returned condition stays valid for the whole run and can be copied
 * freely.
 */
#include "live/WeatherCodes.h"

#include <map>

namespace kestrune {

WeatherCondition weatherCondition(int wmoCode) {
  // Showers have no name of their own among the conditions: they are rain or snow of
  // the same strength.
  static const std::map<int, WeatherCondition> table{
      {0, {"clear", "Clear"}},
      {1, {"mostlyClear", "Mostly Clear"}},
      {2, {"partlyCloudy", "Partly Cloudy"}},
      {3, {"cloudy", "Cloudy"}},
      {45, {"foggy", "Foggy"}},
      {48, {"foggy", "Foggy"}},
      {51, {"drizzle", "Drizzle"}},
      {53, {"drizzle", "Drizzle"}},
      {55, {"drizzle", "Drizzle"}},
      {56, {"freezingDrizzle", "Freezing Drizzle"}},
      {57, {"freezingDrizzle", "Freezing Drizzle"}},
      {61, {"rain", "Rain"}},
      {63, {"rain", "Rain"}},
      {65, {"heavyRain", "Heavy Rain"}},
      {66, {"freezingRain", "Freezing Rain"}},
      {67, {"freezingRain", "Freezing Rain"}},
      {71, {"flurries", "Flurries"}},
      {73, {"snow", "Snow"}},
      {75, {"heavySnow", "Heavy Snow"}},
      {77, {"snow", "Snow"}},
      {80, {"rain", "Rain"}},
      {81, {"rain", "Rain"}},
      {82, {"heavyRain", "Heavy Rain"}},
      {85, {"snow", "Snow"}},
      {86, {"heavySnow", "Heavy Snow"}},
      {95, {"thunderstorms", "Thunderstorms"}},
      {96, {"strongStorms", "Strong Storms"}},
      {99, {"strongStorms", "Strong Storms"}},
  };
  // Codes are matched one by one, not by range: 3 is cloudy, but 4 has no row and gives the
  // "unknown" pair instead of the nearest condition.
  auto it = table.find(wmoCode);
  if (it == table.end()) return {"unknown", "Unknown"};
  return it->second;
}

}  // namespace kestrune
