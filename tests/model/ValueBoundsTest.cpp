/*
 * Feeds out-of-range, infinite and missing values through the functions that bound module faces,
 * live state, weather and whole messages. The message test shows that bounding a message reaches
 * its nested parts: pages, clips, permission rows and live state. Values are clamped, dropped or
 * replaced by zero depending on the field, and the expected results spell out which.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/ValueBounds.h"

using namespace kestrune;

namespace {

// Builds a face from its position and size alone; tests set the optional settings afterwards.
ModuleFace keyFace(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  ModuleFace f;
  f.id = "k";
  f.type = "key";
  f.x = x;
  f.y = y;
  f.w = w;
  f.h = h;
  return f;
}

TEST(ValueBounds, ModuleFaceBackOnTheGrid) {
  struct Case {
    std::int64_t x, y, w, h;
    std::int64_t ex, ey, ew, eh;
  };
  // The size is bounded first, to 1 through 8 by 1 through 6, and the position then has to leave
  // room for it. For {7, 5, 3, 9} the height becomes 6, so y can only be 0, and width 3 allows x
  // up to 8 - 3 = 5. The INT64 rows would overflow if x + w were computed before clamping.
  const Case cases[] = {
      {7, 5, 3, 9, 5, 0, 3, 6},
      {9, 0, 2, 1, 6, 0, 2, 1},
      {-4, -1, 0, -7, 0, 0, 1, 1},
      {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX, 0, 0, 8, 6},
      {INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN, 0, 0, 1, 1},
      {2, 3, 2, 2, 2, 3, 2, 2},
  };
  for (const auto& c : cases) {
    auto f = clampModuleFace(keyFace(c.x, c.y, c.w, c.h));
    EXPECT_EQ((std::array{f.x, f.y, f.w, f.h}), (std::array{c.ex, c.ey, c.ew, c.eh})) << c.x;
  }
  struct Setting {
    std::optional<std::int64_t> every, length;
    std::optional<std::int64_t> keptEvery, keptLength;
  };
  // A setting that is not allowed is dropped and not moved to the nearest allowed value: 50 is no
  // water interval, and a length must lie from 1 to 180. Each setting is judged separately, so one
  // may stay while the other goes.
  const Setting settings[] = {
      {50, 0, std::nullopt, std::nullopt},
      {45, 180, 45, 180},
      {INT64_MAX, 181, std::nullopt, std::nullopt},
      {std::nullopt, 1, std::nullopt, 1},
  };
  for (const auto& s : settings) {
    ModuleFace f = keyFace(0, 0, 2, 2);
    f.every = s.every;
    f.length = s.length;
    f = clampModuleFace(f);
    EXPECT_EQ(f.every, s.keptEvery);
    EXPECT_EQ(f.length, s.keptLength);
  }
}

TEST(ValueBounds, LiveNumbersBounded) {
  LiveState s;
  s.cpu = 1.7;
  s.mem = -0.2;
  s.volume = std::nan("");
  s.disk = HUGE_VAL;
  s.battery = 0.5;
  s.todoCount = -3;
  // A count of zero and an app outside the known set are removed, while a large count is cut to
  // 1000000.
  s.badges = std::map<std::string, std::int64_t>{{"mail", 5}, {"messages", 0}, {"safari", 2}, {"reminders", 2000000}};
  // The session share 9 becomes 1.0 and its reset 5e15 becomes 1e12; the weekly share -2 becomes
  // 0.0 and its infinite reset becomes absent.
  s.agents = std::vector<AgentUsage>{{"claude", "C", std::nullopt, 9, 5e15, -2, HUGE_VAL, "ok"}};
  s.todos = std::vector<TodoItem>{{"1", "t", 1e300, {}, {}, {}}};
  s.track = Track{"t", "a", -1e300, std::nan(""), true, std::nullopt};
  s.events = std::vector<EventInfo>{{"e", -HUGE_VAL, 1e13, false, std::nullopt}};
  s.displays = std::vector<Screen>{{"d", "D", true, true, false, std::nan(""), 2e12, 10, 20}};
  s.on = std::map<std::string, bool>{};

  LiveState b = sanitizeLive(s);
  EXPECT_EQ(b.cpu, 1.0);
  EXPECT_EQ(b.mem, 0.0);
  EXPECT_EQ(b.volume, std::nullopt);
  EXPECT_EQ(b.disk, std::nullopt);
  EXPECT_EQ(b.battery, 0.5);
  EXPECT_EQ(b.todoCount, 0);
  EXPECT_EQ(b.badges, (std::map<std::string, std::int64_t>{{"mail", 5}, {"reminders", 1000000}}));
  const auto& a = (*b.agents)[0];
  EXPECT_EQ(a.session, 1.0);
  EXPECT_EQ(a.weekly, 0.0);
  EXPECT_EQ(a.sessionReset, 1e12);
  EXPECT_EQ(a.weeklyReset, std::nullopt);
  EXPECT_EQ((*b.todos)[0].due, 1e12);
  EXPECT_EQ(b.track->position, -1e12);
  // Track duration, event start and display position cannot be absent, so NaN or infinity becomes
  // 0.0 here, unlike the optional volume and disk above.
  EXPECT_EQ(b.track->duration, 0.0);
  EXPECT_EQ((*b.events)[0].start, 0.0);
  EXPECT_EQ((*b.events)[0].end, 1e12);
  EXPECT_EQ((*b.displays)[0].x, 0.0);
  EXPECT_EQ((*b.displays)[0].y, 1e12);
  // An empty map must stay present, since it differs from a missing one.
  EXPECT_TRUE(b.on && b.on->empty());
  // Bounding what is already in range changes nothing.
  EXPECT_EQ(sanitizeLive(b), b);
}

TEST(ValueBounds, WeatherBounded) {
  WeatherInfo w;
  w.temp = std::nan("");
  w.high = 1e13;
  w.condition = "x";
  w.icon = "sun";
  w.uv = 25;
  w.rain = -4;
  w.feels = -HUGE_VAL;
  // Both the length and the values are bounded: 75 entries become 60, and each 500 becomes 100.
  w.minutes = std::vector<std::int64_t>(75, 500);
  w.hours = std::vector<WeatherHour>{{HUGE_VAL, 1, 140}};
  w.markLight = "https://weatherkit.apple.com/a.png";
  // The allowed name appears only in the path here, so the address is dropped.
  w.markDark = "https://example.com/weatherkit.apple.com";
  w.legal = "http://weatherkit.apple.com/legal";
  WeatherInfo b = sanitizeWeather(w);
  EXPECT_EQ(b.temp, 0.0);
  EXPECT_EQ(b.high, 1e12);
  EXPECT_EQ(b.uv, 20);
  EXPECT_EQ(b.rain, 0);
  EXPECT_EQ(b.feels, std::nullopt);
  ASSERT_EQ(b.minutes->size(), 60u);
  EXPECT_EQ(b.minutes->front(), 100);
  EXPECT_EQ((*b.hours)[0].time, 0.0);
  EXPECT_EQ((*b.hours)[0].rain, 100);
  EXPECT_EQ(b.markLight, w.markLight);
  EXPECT_EQ(b.markDark, std::nullopt);
  EXPECT_EQ(b.legal, std::nullopt);
  // The forecast service of the Linux desktop links its own page.
  w.legal = "https://open-meteo.com/";
  EXPECT_EQ(sanitizeWeather(w).legal, w.legal);
  // The host merely begins with the allowed name and belongs to another domain.
  w.legal = "https://open-meteo.com.example.net/";
  EXPECT_EQ(sanitizeWeather(w).legal, std::nullopt);
}

TEST(ValueBounds, WholeMessage) {
  Message m("perms");
  m.perms = std::vector<PermRow>{};
  for (int i = 0; i < 12; ++i)
    m.perms->push_back({std::string(30, 'i') + std::to_string(i), std::string(99, 't'), true});
  (*m.perms)[0].title = std::string(59, 't') + "\xc3\xa9\xc3\xa9";  // cut by characters
  PageFace page{"P", {keyFace(9, 0, 2, 1)}, std::nullopt, "Old"};
  m.pages = std::vector<PageFace>{page};
  m.favorites = std::vector<ModuleFace>{keyFace(9, 9, 9, 9)};
  m.clips = std::vector<ClipItem>{{"c", "p", -1e300}};
  m.live = LiveState{};
  m.live->cpu = 3;

  Message b = sanitizeMessage(m);
  ASSERT_EQ(b.perms->size(), 10u);
  EXPECT_EQ((*b.perms)[0].id, std::string(20, 'i'));
  EXPECT_EQ((*b.perms)[0].title, std::string(59, 't') + "\xc3\xa9");
  EXPECT_EQ((*b.perms)[1].title, std::string(60, 't'));
  EXPECT_EQ((*b.pages)[0].modules[0].x, 6);
  EXPECT_EQ((*b.pages)[0].was, "Old");
  // Faces in favorites keep even positions off the grid, whereas the same kind of face on a page
  // is moved, from x 9 to 6.
  EXPECT_EQ(b.favorites, m.favorites);
  EXPECT_EQ((*b.clips)[0].time, -1e12);
  EXPECT_EQ(b.live->cpu, 1.0);
}

}  // namespace
