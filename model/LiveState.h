#pragma once
// The live snapshot: everything the iPad's widgets show about the computer's present
// state. An absent field means unavailable or not needed, never zero, false or empty.
// Equality is exact and field by field; a "live" message goes out only when the new
// snapshot is unequal to the last one.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/JsonCoding.h"
#include "model/WireRecords.h"

namespace kestrune {

// The track now playing or paused.
struct Track {
  std::string title;
  std::string artist;
  double position = 0;  // seconds, at the moment it was read
  double duration = 0;  // seconds
  bool playing = false;
  std::optional<std::string> app;  // "Music" or "Spotify"

  static Track fromJson(const Json& j);
  Json toJson() const;
  friend bool operator==(const Track& a, const Track& b);
};

// The identity key of a track: app (empty when absent), title, artist and the duration
// in whole seconds (truncated toward zero), joined by U+001F. Position and playing do
// not take part. Never fails, whatever the duration holds.
std::string trackKey(const Track& track);

// One hourly point of the forecast.
struct WeatherHour {
  double time = 0;  // when the hour begins, seconds since 1970
  double temp = 0;
  std::optional<std::int64_t> rain;  // percent

  static WeatherHour fromJson(const Json& j);
  Json toJson() const;
  friend bool operator==(const WeatherHour& a, const WeatherHour& b);
};

// The weather at the computer's location.
struct WeatherInfo {
  std::optional<std::string> city;
  double temp = 0;
  double high = 0;
  double low = 0;
  std::string condition;
  std::string icon;  // "sun", "partly", "cloud", "fog", "rain", "snow", "storm"
  std::optional<std::vector<WeatherHour>> hours;
  std::optional<std::int64_t> rain;  // percent
  std::optional<double> feels;
  std::optional<std::int64_t> uv;
  std::optional<std::vector<std::int64_t>> minutes;  // percent per minute, next hour
  std::optional<double> minutesStart;
  std::optional<std::string> markLight;
  std::optional<std::string> markDark;
  std::optional<std::string> legal;

  static WeatherInfo fromJson(const Json& j);
  Json toJson() const;
  friend bool operator==(const WeatherInfo& a, const WeatherInfo& b);
};

// One calendar event.
struct EventInfo {
  std::string title;
  double start = 0;
  double end = 0;
  bool allDay = false;
  std::optional<std::string> color;  // "#RRGGBB"

  static EventInfo fromJson(const Json& j);
  Json toJson() const;
  friend bool operator==(const EventInfo& a, const EventInfo& b);
};

// One open reminder.
struct TodoItem {
  std::string id;
  std::string title;
  std::optional<double> due;
  std::optional<bool> allDay;  // sent true or left out
  std::optional<std::string> color;
  std::optional<bool> high;  // sent true or left out

  static TodoItem fromJson(const Json& j);
  Json toJson() const;
  friend bool operator==(const TodoItem& a, const TodoItem& b);
};

// The usage limits of one AI coding agent.
struct AgentUsage {
  std::string id;    // "claude" or "codex"
  std::string name;  // "Claude" or "Codex"
  std::optional<std::string> plan;
  std::optional<double> session;  // fraction of the five-hour window
  std::optional<double> sessionReset;
  std::optional<double> weekly;  // fraction of the seven-day window
  std::optional<double> weeklyReset;
  std::string status;  // "ok", "nodata", "consent", "stale"

  static AgentUsage fromJson(const Json& j);
  Json toJson() const;
  friend bool operator==(const AgentUsage& a, const AgentUsage& b);
};

struct LiveState {
  std::optional<std::string> page;
  std::optional<std::vector<AgentUsage>> agents;
  std::optional<WeatherInfo> weather;
  std::optional<std::vector<EventInfo>> events;
  std::optional<bool> location;
  std::optional<bool> weatherFailed;
  std::optional<double> volume;
  std::optional<std::vector<TodoItem>> todos;
  std::optional<std::int64_t> todoCount;
  std::optional<std::map<std::string, std::int64_t>> badges;
  std::optional<double> battery;
  std::optional<bool> charging;
  std::optional<double> disk;
  std::optional<std::map<std::string, bool>> on;
  std::optional<double> cpu;
  std::optional<double> mem;
  std::optional<bool> locked;
  std::optional<Track> track;
  std::optional<std::vector<Screen>> displays;

  static LiveState fromJson(const Json& j);
  Json toJson() const;
  friend bool operator==(const LiveState& a, const LiveState& b);
};

}  // namespace kestrune
