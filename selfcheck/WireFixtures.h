#pragma once
// Sample live snapshots and lines shared by the checks of the wire.
#include <optional>
#include <string>

#include "model/LineCodec.h"
#include "model/LiveState.h"

namespace kestrune::selfcheck {

// A 1920 by 1080 display at the origin, named by its id.
inline Screen sampleScreen(const std::string& id, bool on, bool connected, bool builtin) {
  Screen s;
  s.id = id;
  s.name = id;
  s.on = on;
  s.connected = connected;
  s.builtin = builtin;
  s.w = 1920;
  s.h = 1080;
  return s;
}

// Volume 0.5, the microphone on, processor 0.2, memory 0.6, not locked, and the track
// "T" by "A" playing at 3 s of 60 s.
inline LiveState firstLive() {
  LiveState s;
  s.volume = 0.5;
  s.on = std::map<std::string, bool>{{"mic", true}};
  s.cpu = 0.2;
  s.mem = 0.6;
  s.locked = false;
  s.track = Track{"T", "A", 3, 60, true, std::nullopt};
  return s;
}

// A full weather value, battery 0.8 while charging, disk 0.55.
inline LiveState weatherLive() {
  LiveState s;
  s.battery = 0.8;
  s.charging = true;
  s.disk = 0.55;
  WeatherInfo w;
  w.city = "X";
  w.temp = 20;
  w.high = 24;
  w.low = 15;
  w.condition = "Sunny";
  w.icon = "sun";
  w.hours = std::vector<WeatherHour>{{1000, 21, 30}, {4600, 22, std::nullopt}};
  w.rain = 40;
  w.feels = 24;
  w.uv = 7;
  w.minutes = std::vector<std::int64_t>{0, 50, 80};
  w.minutesStart = 1000;
  w.markLight = "https://weatherkit.apple.com/a.png";
  s.weather = w;
  return s;
}

// A snapshot of an older sender, without the newer fields (143 bytes).
inline const char* olderLiveJSON() {
  return R"({"weather":{"temp":20,"high":24,"low":15,"condition":"Sunny","icon":"sun"},"events":[{"title":"A","start":1,"end":2,"allDay":false}],"cpu":0.3})";
}

// The older snapshot as read, when it reads at all.
inline std::optional<LiveState> olderLive() {
  auto json = parseJson(olderLiveJSON());
  if (!json) return std::nullopt;
  try {
    return decodeAs<LiveState>(*json);
  } catch (const DecodeError&) {
    return std::nullopt;
  }
}

// The first message of one encoded line read back, if any.
inline std::optional<Message> throughLine(const Message& m) {
  std::string buffer = encodeLine(m);
  auto messages = drainLines(buffer);
  if (messages.empty()) return std::nullopt;
  return messages.front();
}

}  // namespace kestrune::selfcheck
