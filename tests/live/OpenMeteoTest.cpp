/*
 * Follows the weather exchange from request to result, with fixed text in place of a network.
 * parseForecast turns a reply body into a report, and makeWeatherInfo turns that report into the
 * record to deliver. A weather code becomes a condition with a text and a name, and the name in
 * turn selects the icon. Either stage answers unusable input with an empty optional, so the tests
 * assert a result before reading through it.
 */
#include <gtest/gtest.h>

#include "live/OpenMeteo.h"
#include "live/WeatherCodes.h"

using namespace kestrune;

TEST(OpenMeteo, WmoCodesGiveTextAndIcon) {
  struct Case {
    int code;
    const char* text;
    const char* icon;
  };
  const Case cases[] = {{0, "Clear", "sun"},
                        {1, "Mostly Clear", "sun"},
                        {2, "Partly Cloudy", "partly"},
                        {3, "Cloudy", "cloud"},
                        {45, "Foggy", "fog"},
                        {48, "Foggy", "fog"},
                        {55, "Drizzle", "rain"},
                        {57, "Freezing Drizzle", "rain"},
                        {65, "Heavy Rain", "rain"},
                        {67, "Freezing Rain", "rain"},
                        {71, "Flurries", "snow"},
                        {77, "Snow", "snow"},
                        {81, "Rain", "rain"},
                        {86, "Heavy Snow", "snow"},
                        {95, "Thunderstorms", "storm"},
                        {99, "Strong Storms", "storm"},
                        {4, "Unknown", "cloud"},
                        {-1, "Unknown", "cloud"}};
  for (const auto& c : cases) {
    auto condition = weatherCondition(c.code);
    EXPECT_EQ(condition.text, c.text) << c.code;
    // The icon is looked up from the condition's name, not its code. A name that weatherIcon
    // doesn't know would come back as the cloud.
    EXPECT_EQ(weatherIcon(condition.name), c.icon) << c.code;
  }
}

TEST(OpenMeteo, RequestsCarryOnlyTheRoundedPosition) {
  // Two decimals are written even when the last is zero, so -11.5 becomes -11.50. The whole URL is
  // compared, so an added or reordered parameter fails here.
  EXPECT_EQ(forecastURL("h", 48.14, -11.5, false),
            "https://h/v1/forecast?latitude=48.14&longitude=-11.50"
            "&current=temperature_2m,apparent_temperature,weather_code,uv_index"
            "&hourly=temperature_2m,precipitation_probability"
            "&daily=temperature_2m_max,temperature_2m_min,precipitation_probability_max"
            "&timezone=auto&forecast_days=2&timeformat=unixtime");
  EXPECT_NE(forecastURL("h", 1, 2, true).find("&temperature_unit=fahrenheit"), std::string::npos);
  EXPECT_EQ(placeLookupURL("p", 48.14, 11.58),
            "https://p/reverse?format=jsonv2&zoom=10&addressdetails=1&lat=48.14&lon=11.58");
}

TEST(OpenMeteo, ForecastReply) {
  // The hourly lists are parallel, and the two nulls act differently: the null temperature drops
  // the hour at 7200, while the null chance leaves the hour at 10800 in place with chance 0.
  const char* body = R"({"current":{"time":1000,"temperature_2m":5.5,"apparent_temperature":2.25,
    "weather_code":61,"uv_index":3.7},
    "hourly":{"time":[3600,7200,10800],"temperature_2m":[5,null,7],"precipitation_probability":[12.5,50,null]},
    "daily":{"time":[0,86400],"temperature_2m_max":[9,10],"temperature_2m_min":[1,2],
    "precipitation_probability_max":[80,null]}})";
  auto report = parseForecast(body);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->temp, 5.5);
  EXPECT_EQ(report->feels, 2.25);
  EXPECT_EQ(report->condition, "Rain");
  EXPECT_EQ(report->conditionName, "rain");
  EXPECT_EQ(report->uvIndex, 3.7);
  ASSERT_EQ(report->hourly.size(), 2u);  // the hour without a temperature is left out
  EXPECT_EQ(report->hourly[0].time, 3600);
  // Chances arrive as percentages and are kept as fractions: 12.5 / 100 = 0.125.
  EXPECT_DOUBLE_EQ(report->hourly[0].chance, 0.125);
  EXPECT_EQ(report->hourly[1].temp, 7);
  EXPECT_EQ(report->hourly[1].chance, 0);
  ASSERT_EQ(report->daily.size(), 2u);
  EXPECT_EQ(report->daily[0].high, 9);
  EXPECT_EQ(report->daily[0].low, 1);
  EXPECT_DOUBLE_EQ(report->daily[0].chance, 0.8);
  EXPECT_EQ(report->legal, weatherLegalPage);
  EXPECT_FALSE(report->minutely);
  EXPECT_FALSE(report->markLight);

  auto info = makeWeatherInfo(*report, "Munich", 3600);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->rain, 80);
  // 3.7 is cut to 3, not rounded to 4.
  EXPECT_EQ(info->uv, 3);
  EXPECT_EQ(info->icon, "rain");
  EXPECT_FALSE(info->minutes);
  EXPECT_FALSE(info->markDark);

  // No daily forecast: a report, but nothing to deliver.
  auto noDays = parseForecast(R"({"current":{"temperature_2m":1,"weather_code":0},"daily":{"time":[]}})");
  ASSERT_TRUE(noDays);
  EXPECT_FALSE(makeWeatherInfo(*noDays, std::nullopt, 0));

  // A report needs both the temperature and the weather code as numbers, so one missing or given
  // as text refuses the whole reply.
  for (const char* bad : {"", "[]", "{}", R"({"current":{"temperature_2m":1}})",
                          R"({"current":{"weather_code":1,"temperature_2m":"warm"}})", "<html>"})
    EXPECT_FALSE(parseForecast(bad)) << bad;
}

TEST(OpenMeteo, WeatherCodesPastAnyConditionAreUnknown) {
  // 1e300 fits no integer type, and 3e9 and -2147483649 lie outside a 32-bit int. Converting such
  // a double to int is undefined in C++, so the range has to be checked first.
  for (const char* code : {"1e300", "-1e300", "3e9", "-2147483649", "4"}) {
    auto report = parseForecast(std::string(R"({"current":{"temperature_2m":1,"weather_code":)") + code + "}}");
    ASSERT_TRUE(report) << code;
    EXPECT_EQ(report->condition, "Unknown") << code;
  }
}

TEST(OpenMeteo, PlaceNames) {
  // A city or village wins over the state, an empty town is passed over for the state, and a
  // country alone gives no name.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {R"({"address":{"city":"München","state":"Bayern"}})", "München"},
      {R"({"address":{"village":"Kleinkleckersdorf","state":"Bayern"}})", "Kleinkleckersdorf"},
      {R"({"address":{"town":"","state":"Bayern"}})", "Bayern"},
      {R"({"address":{"country":"Atlantis"}})", std::nullopt},
      {R"({"error":"Unable to geocode"})", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const auto& [body, name] : cases) EXPECT_EQ(parsePlaceName(body), name) << body;
}
