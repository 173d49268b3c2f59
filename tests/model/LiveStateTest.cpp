/*
 * Checks LiveState as a value that travels: it must leave an encoded line equal to what went in,
 * read older snapshots without the newer fields, and refuse nested objects that are incomplete or
 * mistyped. The round trip wraps the state in a Message and uses encodeLine and drainLines, and it
 * rests on the equality that a later test pins case by case. The last test covers trackKey, which
 * tells tracks apart whatever their playback position.
 */
#include <gtest/gtest.h>

#include "model/LineCodec.h"
#include "model/LiveState.h"
#include "selfcheck/WireFixtures.h"

using namespace kestrune;

namespace {

using kestrune::selfcheck::firstLive;
using kestrune::selfcheck::weatherLive;

// Uses EXPECT because ASSERT needs a function that returns void. When no state comes back it
// returns an empty one, so got[0] is not read from an empty list.
LiveState throughLine(const LiveState& s) {
  Message m("live");
  m.live = s;
  std::string buffer = encodeLine(m);
  auto got = drainLines(buffer);
  EXPECT_EQ(got.size(), 1u);
  EXPECT_TRUE(buffer.empty());
  return got.empty() || !got[0].live ? LiveState{} : *got[0].live;
}

TEST(LiveState, SurvivesOneLineExactly) {
  LiveState full = weatherLive();
  full.agents = std::vector<AgentUsage>{{"claude", "Claude", "Max", 0.3, 1e9, 0.1, 2e9, "ok"}};
  full.events = std::vector<EventInfo>{{"A", 1, 2, false, "#FF0000"}};
  full.todos = std::vector<TodoItem>{{"r1", "Buy", 5.5, true, std::nullopt, true}};
  full.todoCount = 3;
  full.badges = std::map<std::string, std::int64_t>{{"mail", 2}};
  full.location = false;
  full.weatherFailed = true;
  full.page = "Desk";
  full.displays = std::vector<Screen>{{"1", "Built-in", true, true, true, 0, 0, 1512, 982}};
  // The empty state is in the list to show that absent fields stay absent and do not come back as
  // zeros or empty lists.
  for (const auto& s : {firstLive(), weatherLive(), full, LiveState{}}) EXPECT_EQ(throughLine(s), s);
}

TEST(LiveState, OlderSnapshotReadsWithNewerFieldsAbsent) {
  auto j = parseJson(
      R"({"weather":{"temp":20,"high":24,"low":15,"condition":"Sunny","icon":"sun"},"events":[{"title":"A","start":1,"end":2,"allDay":false}],"cpu":0.3})");
  ASSERT_TRUE(j);
  LiveState s = LiveState::fromJson(*j);
  ASSERT_TRUE(s.weather);
  EXPECT_FALSE(s.weather->hours || s.weather->rain || s.weather->feels || s.weather->minutes || s.weather->markLight ||
               s.weather->city);
  ASSERT_TRUE(s.events);
  EXPECT_FALSE((*s.events)[0].color);
  EXPECT_EQ(s.cpu, 0.3);
  EXPECT_FALSE(s.battery || s.disk || s.location || s.weatherFailed || s.agents || s.on);
}

TEST(LiveState, MissingRequiredNestedFieldFails) {
  // The first rows leave out a required member, such as the weather's condition or the event's
  // allDay. The last two have the wrong kind of value: 1.5 is no whole count and 1 is no flag.
  const char* bad[] = {
      R"({"weather":{"temp":1,"high":1,"low":1,"icon":"sun"}})",
      R"({"events":[{"title":"A","start":1,"end":2}]})",
      R"({"agents":[{"id":"claude","name":"Claude"}]})",
      R"({"track":{"title":"T","artist":"A","position":1,"duration":2}})",
      R"({"badges":{"mail":1.5}})",
      R"({"on":{"mic":1}})",
  };
  for (const char* text : bad) EXPECT_THROW(LiveState::fromJson(*parseJson(text)), DecodeError) << text;
}

TEST(LiveState, EqualityIsExact) {
  struct Case {
    const char* what;
    LiveState a, b;
    bool equal;
  };
  LiveState cpuA, cpuB;
  cpuA.cpu = 0.3;
  cpuB.cpu = 0.3 + 1e-9;
  LiveState zeroA, zeroB;
  zeroA.volume = 0.0;
  zeroB.volume = -0.0;
  // Compared with itself below and still unequal, so equality may not take a shortcut for the same
  // object.
  LiveState nanA;
  nanA.volume = std::nan("");
  LiveState badgeA, badgeB;
  badgeA.badges = std::map<std::string, std::int64_t>{{"mail", 1}, {"messages", 2}};
  badgeB.badges = std::map<std::string, std::int64_t>{{"messages", 2}, {"mail", 1}};
  LiveState todoA, todoB, todoEmpty, todoAbsent;
  todoA.todos = std::vector<TodoItem>{{"1", "a", {}, {}, {}, {}}, {"2", "b", {}, {}, {}, {}}};
  todoB.todos = std::vector<TodoItem>{{"2", "b", {}, {}, {}, {}}, {"1", "a", {}, {}, {}, {}}};
  todoEmpty.todos = std::vector<TodoItem>{};
  LiveState pageA, pageB;
  pageA.page = "Caf\xc3\xa9";
  pageB.page = "Cafe\xcc\x81";
  const Case cases[] = {
      {"cpu differs by 1e-9", cpuA, cpuB, false},
      {"0 and -0", zeroA, zeroB, true},
      {"NaN", nanA, nanA, false},
      {"badges in another order", badgeA, badgeB, true},
      {"todos in another order", todoA, todoB, false},
      {"absent and empty todos", todoAbsent, todoEmpty, false},
      {"canonically equal page names", pageA, pageB, true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.what;
}

TEST(LiveState, TrackKey) {
  const std::string sep = "\x1f";
  Track t{"T", "A", 3, 60, true, "Music"};
  Track paused = t;
  paused.position = 50;
  paused.playing = false;
  Track other = t;
  other.title = "T2";
  Track spotify = t;
  spotify.app = "Spotify";
  EXPECT_EQ(trackKey(t), "Music" + sep + "T" + sep + "A" + sep + "60");
  EXPECT_EQ(trackKey(t), trackKey(paused));
  EXPECT_NE(trackKey(t), trackKey(other));
  EXPECT_NE(trackKey(t), trackKey(spotify));
  struct Case {
    double duration;
    const char* last;
  };
  // The duration is cut toward zero, so 59.9 gives 59 and -1.5 gives -1. NaN becomes 0, and values
  // beyond 64 bits stop at the nearest end of the range, since casting them directly is undefined
  // in C++.
  const Case cases[] = {{59.9, "59"},
                        {-1.5, "-1"},
                        {std::nan(""), "0"},
                        {HUGE_VAL, "9223372036854775807"},
                        {-1e300, "-9223372036854775808"}};
  for (const auto& c : cases) {
    Track d{"T", "A", 0, c.duration, false, std::nullopt};
    // A track without an app keeps the leading separator, with nothing before it.
    EXPECT_EQ(trackKey(d), sep + "T" + sep + "A" + sep + c.last) << c.duration;
  }
}

}  // namespace
