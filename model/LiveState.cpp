/*
 * Turns the records of the live snapshot into JSON and back, compares them, and builds the key
 * that identifies a track. Each record follows one pattern: fromJson calls requireObject before it
 * reads a key and fills a fresh value, toJson puts the fields into a new object under the same key
 * names, and operator== goes through the same fields. LiveState sits on top and holds the other
 * records directly, in lists, or, for the hourly points, inside its weather. Nothing ties the
 * three functions of a record together, so a field added to a struct has to be added to each of
 * them by hand.
 */
#include "model/LiveState.h"

#include <cmath>
#include <cstdint>

#include "model/WireEquality.h"

namespace kestrune {

using wireeq::same;

// The five keys read with required match the plain members of the struct, and app, the one
// std::optional member, is read with optional. Changing a member from one kind to the other means
// changing the call here too.
Track Track::fromJson(const Json& j) {
  requireObject(j);
  Track t;
  t.title = required<std::string>(j, "title");
  t.artist = required<std::string>(j, "artist");
  t.position = required<double>(j, "position");
  t.duration = required<double>(j, "duration");
  t.playing = required<bool>(j, "playing");
  t.app = optional<std::string>(j, "app");
  return t;
}

Json Track::toJson() const {
  Json j = Json::object();
  put(j, "title", title);
  put(j, "artist", artist);
  put(j, "position", position);
  put(j, "duration", duration);
  put(j, "playing", playing);
  put(j, "app", app);
  return j;
}

// Position takes part, so two readings of one playing track taken a second apart, say 41.0 and
// 42.0, are unequal, and so are the snapshots that hold them. To ask whether it is still the same
// track, compare trackKey results instead.
bool operator==(const Track& a, const Track& b) {
  return same(a.title, b.title) && same(a.artist, b.artist) && same(a.position, b.position) &&
         same(a.duration, b.duration) && a.playing == b.playing && same(a.app, b.app);
}

// An absent app, the title "Intro", the artist "Ana" and a duration of 215.9 give an empty first
// part, then Intro, Ana and 215, with a separator between each two. The first separator is added
// even when app is absent, so the parts keep their places.
std::string trackKey(const Track& track) {
  // A duration that is not a number counts as 0; one beyond the 64-bit range takes
  // the nearest end of it, so the key is always made.
  std::int64_t seconds = 0;
  double d = track.duration;
  // NaN has to be tested first: it compares false with both bounds and would fall through to the
  // cast, and casting a value that does not fit std::int64_t is undefined behavior. The upper
  // bound is 2^63, one more than INT64_MAX, which a double cannot hold exactly; hence >= there.
  // The lower bound, -2^63, is itself a valid value, hence the strict <. Infinities end up in
  // these two branches as well.
  if (std::isnan(d))
    seconds = 0;
  else if (d >= 9223372036854775808.0)
    seconds = INT64_MAX;
  else if (d < -9223372036854775808.0)
    seconds = INT64_MIN;
  else
    seconds = static_cast<std::int64_t>(std::trunc(d));
  const char sep = '\x1f';
  // An absent app and an empty one give the same key, though the two are different values in the
  // struct.
  std::string key = track.app.value_or("");
  key += sep;
  key += track.title;
  key += sep;
  key += track.artist;
  key += sep;
  key += std::to_string(seconds);
  return key;
}

WeatherHour WeatherHour::fromJson(const Json& j) {
  requireObject(j);
  WeatherHour h;
  h.time = required<double>(j, "time");
  h.temp = required<double>(j, "temp");
  h.rain = optional<std::int64_t>(j, "rain");
  return h;
}

Json WeatherHour::toJson() const {
  Json j = Json::object();
  put(j, "time", time);
  put(j, "temp", temp);
  put(j, "rain", rain);
  return j;
}

bool operator==(const WeatherHour& a, const WeatherHour& b) {
  return same(a.time, b.time) && same(a.temp, b.temp) && same(a.rain, b.rain);
}

// The current, high and low temperatures, the condition and the icon are the core that a forecast
// must carry; the other keys are extras. The icon is taken as any text, with no check against the
// names listed at the struct.
WeatherInfo WeatherInfo::fromJson(const Json& j) {
  requireObject(j);
  WeatherInfo w;
  w.city = optional<std::string>(j, "city");
  w.temp = required<double>(j, "temp");
  w.high = required<double>(j, "high");
  w.low = required<double>(j, "low");
  w.condition = required<std::string>(j, "condition");
  w.icon = required<std::string>(j, "icon");
  w.hours = optional<std::vector<WeatherHour>>(j, "hours");
  w.rain = optional<std::int64_t>(j, "rain");
  w.feels = optional<double>(j, "feels");
  w.uv = optional<std::int64_t>(j, "uv");
  w.minutes = optional<std::vector<std::int64_t>>(j, "minutes");
  w.minutesStart = optional<double>(j, "minutesStart");
  w.markLight = optional<std::string>(j, "markLight");
  w.markDark = optional<std::string>(j, "markDark");
  w.legal = optional<std::string>(j, "legal");
  return w;
}

Json WeatherInfo::toJson() const {
  Json j = Json::object();
  put(j, "city", city);
  put(j, "temp", temp);
  put(j, "high", high);
  put(j, "low", low);
  put(j, "condition", condition);
  put(j, "icon", icon);
  put(j, "hours", hours);
  put(j, "rain", rain);
  put(j, "feels", feels);
  put(j, "uv", uv);
  put(j, "minutes", minutes);
  put(j, "minutesStart", minutesStart);
  put(j, "markLight", markLight);
  put(j, "markDark", markDark);
  put(j, "legal", legal);
  return j;
}

// Covers all fifteen fields, the hourly and per-minute lists included, so a change in a single
// hour makes the whole forecast unequal.
bool operator==(const WeatherInfo& a, const WeatherInfo& b) {
  return same(a.city, b.city) && same(a.temp, b.temp) && same(a.high, b.high) && same(a.low, b.low) &&
         same(a.condition, b.condition) && same(a.icon, b.icon) && same(a.hours, b.hours) && same(a.rain, b.rain) &&
         same(a.feels, b.feels) && same(a.uv, b.uv) && same(a.minutes, b.minutes) &&
         same(a.minutesStart, b.minutesStart) && same(a.markLight, b.markLight) && same(a.markDark, b.markDark) &&
         same(a.legal, b.legal);
}

EventInfo EventInfo::fromJson(const Json& j) {
  requireObject(j);
  EventInfo e;
  e.title = required<std::string>(j, "title");
  e.start = required<double>(j, "start");
  e.end = required<double>(j, "end");
  e.allDay = required<bool>(j, "allDay");
  e.color = optional<std::string>(j, "color");
  return e;
}

Json EventInfo::toJson() const {
  Json j = Json::object();
  put(j, "title", title);
  put(j, "start", start);
  put(j, "end", end);
  put(j, "allDay", allDay);
  put(j, "color", color);
  return j;
}

bool operator==(const EventInfo& a, const EventInfo& b) {
  return same(a.title, b.title) && same(a.start, b.start) && same(a.end, b.end) && a.allDay == b.allDay &&
         same(a.color, b.color);
}

TodoItem TodoItem::fromJson(const Json& j) {
  requireObject(j);
  TodoItem t;
  t.id = required<std::string>(j, "id");
  t.title = required<std::string>(j, "title");
  t.due = optional<double>(j, "due");
  t.allDay = optional<bool>(j, "allDay");
  t.color = optional<std::string>(j, "color");
  t.high = optional<bool>(j, "high");
  return t;
}

Json TodoItem::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "title", title);
  put(j, "due", due);
  // Passed on as it stands, like high below: nothing here turns false into absent, so whoever
  // fills the item leaves the field unset instead of storing false.
  put(j, "allDay", allDay);
  put(j, "color", color);
  put(j, "high", high);
  return j;
}

bool operator==(const TodoItem& a, const TodoItem& b) {
  return same(a.id, b.id) && same(a.title, b.title) && same(a.due, b.due) && same(a.allDay, b.allDay) &&
         same(a.color, b.color) && same(a.high, b.high);
}

AgentUsage AgentUsage::fromJson(const Json& j) {
  requireObject(j);
  AgentUsage u;
  u.id = required<std::string>(j, "id");
  u.name = required<std::string>(j, "name");
  u.plan = optional<std::string>(j, "plan");
  u.session = optional<double>(j, "session");
  u.sessionReset = optional<double>(j, "sessionReset");
  u.weekly = optional<double>(j, "weekly");
  u.weeklyReset = optional<double>(j, "weeklyReset");
  // Required even when plan and both usage windows are absent, so an agent without figures still
  // says what state it is in.
  u.status = required<std::string>(j, "status");
  return u;
}

Json AgentUsage::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "name", name);
  put(j, "plan", plan);
  put(j, "session", session);
  put(j, "sessionReset", sessionReset);
  put(j, "weekly", weekly);
  put(j, "weeklyReset", weeklyReset);
  put(j, "status", status);
  return j;
}

bool operator==(const AgentUsage& a, const AgentUsage& b) {
  return same(a.id, b.id) && same(a.name, b.name) && same(a.plan, b.plan) && same(a.session, b.session) &&
         same(a.sessionReset, b.sessionReset) && same(a.weekly, b.weekly) && same(a.weeklyReset, b.weeklyReset) &&
         same(a.status, b.status);
}

// No key is required at this level, so an empty object gives a snapshot with every field absent.
// The nested records still have required keys of their own: a track, for one, needs its title,
// artist, position, duration and playing.
LiveState LiveState::fromJson(const Json& j) {
  requireObject(j);
  LiveState s;
  s.page = optional<std::string>(j, "page");
  s.agents = optional<std::vector<AgentUsage>>(j, "agents");
  s.weather = optional<WeatherInfo>(j, "weather");
  s.events = optional<std::vector<EventInfo>>(j, "events");
  s.location = optional<bool>(j, "location");
  s.weatherFailed = optional<bool>(j, "weatherFailed");
  s.volume = optional<double>(j, "volume");
  s.todos = optional<std::vector<TodoItem>>(j, "todos");
  s.todoCount = optional<std::int64_t>(j, "todoCount");
  s.badges = optional<std::map<std::string, std::int64_t>>(j, "badges");
  s.battery = optional<double>(j, "battery");
  s.charging = optional<bool>(j, "charging");
  s.disk = optional<double>(j, "disk");
  s.on = optional<std::map<std::string, bool>>(j, "on");
  s.cpu = optional<double>(j, "cpu");
  s.mem = optional<double>(j, "mem");
  s.locked = optional<bool>(j, "locked");
  s.track = optional<Track>(j, "track");
  s.displays = optional<std::vector<Screen>>(j, "displays");
  return s;
}

Json LiveState::toJson() const {
  Json j = Json::object();
  put(j, "page", page);
  put(j, "agents", agents);
  put(j, "weather", weather);
  put(j, "events", events);
  put(j, "location", location);
  put(j, "weatherFailed", weatherFailed);
  put(j, "volume", volume);
  put(j, "todos", todos);
  put(j, "todoCount", todoCount);
  put(j, "badges", badges);
  put(j, "battery", battery);
  put(j, "charging", charging);
  put(j, "disk", disk);
  put(j, "on", on);
  put(j, "cpu", cpu);
  put(j, "mem", mem);
  put(j, "locked", locked);
  put(j, "track", track);
  put(j, "displays", displays);
  return j;
}

// A field left out here could change without making two snapshots unequal, and that change alone
// would then send no "live" message. The chain stops at the first difference, so the order of the
// fields affects only the cost, not the result.
bool operator==(const LiveState& a, const LiveState& b) {
  return same(a.page, b.page) && same(a.agents, b.agents) && same(a.weather, b.weather) && same(a.events, b.events) &&
         same(a.location, b.location) && same(a.weatherFailed, b.weatherFailed) && same(a.volume, b.volume) &&
         same(a.todos, b.todos) && same(a.todoCount, b.todoCount) && same(a.badges, b.badges) &&
         same(a.battery, b.battery) && same(a.charging, b.charging) && same(a.disk, b.disk) && same(a.on, b.on) &&
         same(a.cpu, b.cpu) && same(a.mem, b.mem) && same(a.locked, b.locked) && same(a.track, b.track) &&
         same(a.displays, b.displays);
}

}  // namespace kestrune
