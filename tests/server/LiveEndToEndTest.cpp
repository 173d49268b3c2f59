// The live snapshot end to end: an iPad connected to kestrune-testhost sees what the
// live collector reads from fixture /proc and /sys folders and from the fake desktop,
// and no "live" message when nothing changed.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>

#include "tests/TestSupport.h"
#include "tests/server/TestHost.h"

namespace kestrune::testing {
namespace {

namespace fs = std::filesystem;

const char* kLiveDeck = R"({"pages":[{"name":"One","modules":[
  {"id":"s","type":"stats","x":0,"y":0,"w":2,"h":1},
  {"id":"mail","type":"mail","x":2,"y":0,"w":1,"h":1},
  {"id":"k","type":"key","x":3,"y":0,"w":1,"h":1,"action":{"type":"hotkey","value":"cmd+c"}},
  {"id":"w","type":"weather","x":4,"y":0,"w":2,"h":1}]}]})";

std::string statLine(int busy, int idle) {
  return "cpu  " + std::to_string(busy) + " 0 0 " + std::to_string(idle) + " 0 0 0 0\n";
}
std::string memInfo(int available) { return "MemTotal: 1000 kB\nMemAvailable: " + std::to_string(available) + " kB\n"; }

class LiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(data.path() / "deck.json", std::ios::binary) << kLiveDeck;
    root.write("proc/stat", statLine(100, 900));
    root.write("proc/meminfo", memInfo(500));
    root.write("sys/class/power_supply/BAT0/type", "Battery");
    root.write("sys/class/power_supply/BAT0/capacity", "80");
    root.write("sys/class/power_supply/BAT0/status", "Charging");
    host = std::make_unique<TestHost>(data.path());
    ASSERT_NE(host->port, 0);
    c = std::make_unique<Client>(host->port);
    auto h = hello("ipad");
    h["code"] = host->code();
    c->send(h);
    ASSERT_TRUE(c->nextOfType("deck"));
    // The agents' usage is first collected on a worker and changes the snapshot when it
    // lands, at any time on a busy machine: it belongs to the first sync.
    ASSERT_TRUE(host->seenSince(0, "agents "));
    livesAfter({});  // the rest of the first sync
  }

  // Runs the host commands, then gives the "live" messages the iPad got because of them.
  std::vector<Json> livesAfter(const std::vector<std::string>& commands) {
    for (const auto& command : commands) host->command(command);
    host->command("pending");  // its answer tells that the commands before it ran
    EXPECT_TRUE(host->waitFor("pending "));
    c->send(Json{{"type", "ping"}, {"value", ++pings}});
    std::vector<Json> out;
    while (auto m = c->next()) {
      if ((*m)["type"] == "pong" && (*m)["value"] == pings) break;
      if ((*m)["type"] == "live") out.push_back((*m)["live"]);
    }
    return out;
  }

  TempFolder data, root;
  std::unique_ptr<TestHost> host;
  std::unique_ptr<Client> c;
  int pings = 0;
};

TEST_F(LiveTest, StatsFollowTheFixtureFilesWithTheirIntervals) {
  auto lives = livesAfter({"root " + root.path().string(), "tick"});
  ASSERT_EQ(lives.size(), 1u);
  EXPECT_EQ(lives[0]["mem"], 0.5);
  EXPECT_EQ(lives[0]["battery"], 0.8);
  EXPECT_EQ(lives[0]["charging"], true);
  EXPECT_TRUE(lives[0]["disk"].is_number());
  EXPECT_FALSE(lives[0].contains("cpu"));  // one reading of the counters gives no load yet

  struct Step {
    const char* what;
    double advance;
    int busy, idle, available;
    Json cpu, mem;  // null: no message expected
  } steps[] = {
      {"nothing changed: no message", 5, 100, 900, 500, nullptr, nullptr},
      {"a changed file too soon after the last read: no message", 1, 400, 1200, 100, nullptr, nullptr},
      {"2.9 s on: the load since the last read", 2, 400, 1200, 100, 0.5, 0.9},
      {"jitter under 0.02: no message", 3, 501, 1300, 110, nullptr, nullptr},
  };
  for (const auto& s : steps) {
    root.write("proc/stat", statLine(s.busy, s.idle));
    root.write("proc/meminfo", memInfo(s.available));
    auto got = livesAfter({"advance " + std::to_string(s.advance), "tick"});
    if (s.cpu.is_null()) {
      EXPECT_TRUE(got.empty()) << s.what << (got.empty() ? "" : got[0].dump());
      continue;
    }
    ASSERT_EQ(got.size(), 1u) << s.what << (got.empty() ? "" : got[0].dump());
    EXPECT_EQ(got[0]["cpu"], s.cpu) << s.what;
    EXPECT_EQ(got[0]["mem"], s.mem) << s.what;
  }

  // The battery is read a minute apart (the processor keeps its load meanwhile).
  root.write("sys/class/power_supply/BAT0/capacity", "50");
  root.write("proc/stat", statLine(601, 1400));
  EXPECT_TRUE(livesAfter({"advance 30", "tick"}).empty());
  root.write("proc/stat", statLine(701, 1500));
  auto got = livesAfter({"advance 30", "tick"});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["battery"], 0.5);
}

TEST_F(LiveTest, LockBadgesAndPermissionRows) {
  auto locked = livesAfter({"lock on"});
  ASSERT_EQ(locked.size(), 1u);
  EXPECT_EQ(locked[0]["locked"], true);
  // Presses are held back while locked. The round trip makes sure the press was taken
  // while still locked: the unlock comes on another channel and could overtake it.
  c->send(Json{{"type", "press"}, {"id", "k"}});
  EXPECT_TRUE(livesAfter({}).empty());
  auto unlocked = livesAfter({"lock off"});
  ASSERT_EQ(unlocked.size(), 1u);
  EXPECT_EQ(unlocked[0]["locked"], false);

  auto mail = livesAfter({"badge thunderbird 12"});
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_EQ(mail[0]["badges"], (Json{{"mail", 12}}));
  EXPECT_TRUE(livesAfter({"badge org.telegram.desktop 3"}).empty());  // a chat app: no mail widget
  auto cleared = livesAfter({"badge thunderbird 0"});
  ASSERT_EQ(cleared.size(), 1u);
  EXPECT_EQ(cleared[0]["badges"], Json::object());

  // The rows this deck needs, as the fakes say.
  struct Case {
    std::vector<std::string> commands;
    Json rows;
  } cases[] = {
      {{"trust on", "perm location granted"},
       Json::array({Json{{"id", "accessibility"}, {"title", "Keys"}, {"ok", true}},
                    Json{{"id", "location"}, {"title", "Location"}, {"ok", true}}})},
      {{"trust off", "perm location denied"},
       Json::array({Json{{"id", "accessibility"}, {"title", "Keys"}, {"ok", false}},
                    Json{{"id", "location"}, {"title", "Location"}, {"ok", false}}})},
      {{"perm accessibility notAsked", "perm location notAsked"},
       Json::array({Json{{"id", "accessibility"}, {"title", "Keys"}, {"ok", false}},
                    Json{{"id", "location"}, {"title", "Location"}, {"ok", false}}})},
      {{"perm location granted"},
       Json::array({Json{{"id", "accessibility"}, {"title", "Keys"}, {"ok", false}},
                    Json{{"id", "location"}, {"title", "Location"}, {"ok", true}}})},
  };
  for (const auto& k : cases) {
    livesAfter(k.commands);  // also drains what earlier requests sent
    c->send(Json{{"type", "perms"}, {"value", 1}});
    auto perms = c->nextOfType("perms");
    ASSERT_TRUE(perms);
    EXPECT_EQ((*perms)["perms"], k.rows) << (*perms).dump();
  }
}

// A snapshot whose line would pass what the iPad keeps (1 MiB) goes out without the
// field that makes it so, and the iPad keeps getting its live data.
TEST_F(LiveTest, NoLiveLinePassesWhatTheIPadKeeps) {
  const std::string huge(3'000'000, 't');
  Json track{{"title", huge}, {"artist", "Band"}, {"position", 0}, {"duration", 200}, {"playing", true}};
  auto lives = livesAfter({"live " + Json{{"track", track}, {"volume", 0.25}}.dump()});
  ASSERT_FALSE(lives.empty());
  for (const auto& live : lives) {
    EXPECT_LT(live.dump().size(), 1'048'576u);
    EXPECT_FALSE(live.contains("track"));
  }
  EXPECT_EQ(lives.back()["volume"], 0.25);
  lives = livesAfter({"live " + Json{{"volume", 0.75}}.dump()});
  ASSERT_FALSE(lives.empty());
  EXPECT_EQ(lives.back()["volume"], 0.75);
}

}  // namespace
}  // namespace kestrune::testing
