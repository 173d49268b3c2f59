/*
 * Brings the numbers, addresses and some list lengths of a record within bounds. Each function
 * takes its record by value, changes it field by field and returns it, so a caller has to use the
 * result. sanitizeMessage is the widest: it passes page modules through clampModuleFace and the
 * live snapshot through sanitizeLive, which hands the weather on to sanitizeWeather. Optional
 * parts that are absent stay absent.
 */
#include "model/ValueBounds.h"

#include <algorithm>

#include "model/TextRules.h"
#include "model/Vocabulary.h"

namespace kestrune {

ModuleFace clampModuleFace(ModuleFace face) {
  face.w = std::clamp<std::int64_t>(face.w, 1, 8);
  // The width has to be settled first because it sets the upper limit of x: with w in 1…8, the
  // limit 8 - w never drops below 0, as std::clamp requires. A face with w 3 and x 7 moves to x 5,
  // so its right edge lands on 8. Height and y follow the same order.
  face.x = std::clamp<std::int64_t>(face.x, 0, 8 - face.w);
  face.h = std::clamp<std::int64_t>(face.h, 1, 6);
  face.y = std::clamp<std::int64_t>(face.y, 0, 6 - face.h);
  // A value outside the list is dropped, not moved to the nearest one: an `every` of 50 becomes
  // absent, while 60 stays.
  if (face.every && !isWaterInterval(*face.every)) face.every.reset();
  if (face.length && (*face.length < timerLengthMin || *face.length > timerLengthMax)) face.length.reset();
  return face;
}

WeatherInfo sanitizeWeather(WeatherInfo weather) {
  weather.temp = boundRequiredNumber(weather.temp);
  weather.high = boundRequiredNumber(weather.high);
  weather.low = boundRequiredNumber(weather.low);
  if (weather.hours) {
    for (auto& hour : *weather.hours) {
      hour.time = boundRequiredNumber(hour.time);
      hour.temp = boundRequiredNumber(hour.temp);
      hour.rain = boundPercent(hour.rain);
    }
  }
  weather.rain = boundPercent(weather.rain);
  weather.feels = boundNumber(weather.feels);
  weather.uv = boundWhole(weather.uv, 0, uvLimit);
  if (weather.minutes) {
    auto& minutes = *weather.minutes;
    if (minutes.size() > weatherMinutesLimit) minutes.resize(weatherMinutesLimit);
    for (auto& m : minutes) m = std::clamp<std::int64_t>(m, 0, 100);
  }
  weather.minutesStart = boundNumber(weather.minutesStart);
  weather.markLight = allowedMarkURL(weather.markLight);
  weather.markDark = allowedMarkURL(weather.markDark);
  weather.legal = allowedMarkURL(weather.legal);
  return weather;
}

LiveState sanitizeLive(LiveState state) {
  if (state.agents) {
    for (auto& agent : *state.agents) {
      agent.session = boundFraction(agent.session);
      agent.weekly = boundFraction(agent.weekly);
      agent.sessionReset = boundNumber(agent.sessionReset);
      agent.weeklyReset = boundNumber(agent.weeklyReset);
    }
  }
  if (state.weather) state.weather = sanitizeWeather(std::move(*state.weather));
  if (state.events) {
    for (auto& event : *state.events) {
      event.start = boundRequiredNumber(event.start);
      event.end = boundRequiredNumber(event.end);
    }
  }
  state.volume = boundFraction(state.volume);
  if (state.todos)
    for (auto& todo : *state.todos) todo.due = boundNumber(todo.due);
  state.todoCount = boundWhole(state.todoCount, 0, todoCountLimit);
  if (state.badges) {
    const auto& known = badgeApps();
    std::map<std::string, std::int64_t> kept;
    // Entries with a count of zero or less, or with an unknown app, are left out; larger counts
    // are lowered to the limit. When nothing passes, badges stays present as an empty map and does
    // not become absent.
    for (const auto& [app, count] : *state.badges)
      if (count > 0 && known.count(app)) kept.emplace(app, std::min(count, badgeCountLimit));
    state.badges = std::move(kept);
  }
  state.battery = boundFraction(state.battery);
  state.disk = boundFraction(state.disk);
  state.cpu = boundFraction(state.cpu);
  state.mem = boundFraction(state.mem);
  if (state.track) {
    state.track->position = boundRequiredNumber(state.track->position);
    state.track->duration = boundRequiredNumber(state.track->duration);
  }
  if (state.displays) {
    for (auto& screen : *state.displays) {
      screen.x = boundRequiredNumber(screen.x);
      screen.y = boundRequiredNumber(screen.y);
      screen.w = boundRequiredNumber(screen.w);
      screen.h = boundRequiredNumber(screen.h);
    }
  }
  return state;
}

Message sanitizeMessage(Message message) {
  if (message.pages)
    for (auto& page : *message.pages)
      for (auto& module : page.modules) module = clampModuleFace(std::move(module));
  if (message.live) message.live = sanitizeLive(std::move(*message.live));
  if (message.clips)
    for (auto& clip : *message.clips) clip.time = boundRequiredNumber(clip.time);
  if (message.perms) {
    auto& rows = *message.perms;
    // Rows are dropped from the end, so the earliest ones survive, and the loop below cuts texts
    // only in rows that are kept.
    if (rows.size() > permRowsLimit) rows.resize(permRowsLimit);
    for (auto& row : rows) {
      row.id = prefixCharacters(row.id, permIdLimit);
      row.title = prefixCharacters(row.title, permTitleLimit);
    }
  }
  return message;
}

}  // namespace kestrune
