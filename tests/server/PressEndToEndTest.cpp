// Presses and sets end to end: iPads talk to kestrune-testhost over TCP on 127.0.0.1 and
// the fake desktop services and stand-ins report what reached the computer.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>

#include "tests/TestSupport.h"
#include "tests/server/TestHost.h"

namespace kestrune::testing {
namespace {

namespace fs = std::filesystem;

// Runs a test host on a temporary deck, sends it presses and sets as paired iPads, and compares
// the desktop calls it prints with the expected ones. The fixture writes this deck before the host
// starts, `pair` connects a client with the host's code, and `callsFor` sends messages and gathers
// the printed calls. Tests first arrange the faked desktop through `host->command`, then name
// modules by the ids in this deck. Notices, clipboard lists and macro progress are read from the
// messages the clients receive.
const char* kPressDeck = R"({"pages":[{"name":"One","modules":[
  {"id":"k1","type":"key","x":0,"y":0,"w":1,"h":1,"title":"Key","action":{"type":"url","value":"https://example.com"}},
  {"id":"d1","type":"display","x":1,"y":0,"w":1,"h":1,"display":"1"},
  {"id":"ds","type":"displays","x":2,"y":0,"w":1,"h":1},
  {"id":"km","type":"key","x":3,"y":0,"w":1,"h":1,"title":"Morning","action":{"type":"macro","value":"","steps":[{"type":"url","value":"https://example.com"}]}},
  {"id":"ke","type":"key","x":4,"y":0,"w":1,"h":1,"action":{"type":"macro","value":"","steps":[]}},
  {"id":"kz","type":"key","x":5,"y":0,"w":1,"h":1,"action":{"type":"system","value":"sleep"}},
  {"id":"kmic","type":"key","x":6,"y":0,"w":1,"h":1,"action":{"type":"system","value":"micmute"}},
  {"id":"mail","type":"mail","x":7,"y":0,"w":1,"h":1},
  {"id":"t","type":"todo","x":0,"y":1,"w":2,"h":1},
  {"id":"cb","type":"clipboard","x":2,"y":1,"w":2,"h":2},
  {"id":"np","type":"nowplaying","x":4,"y":1,"w":2,"h":1},
  {"id":"v","type":"volume","x":6,"y":1,"w":2,"h":1}]}]})";

// Gives each test its own folder, host process and port, so lock state, clipboard history or
// badges set by one test do not leak into the next.
class PressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two random numbers in the name keep test runs that happen at the same time from sharing a
    // folder.
    dir = fs::temp_directory_path() / ("kestrune-press-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the deck is completely written
    // before the host is created on the next line.
    std::ofstream(dir / "deck.json", std::ios::binary) << kPressDeck;
    host = std::make_unique<TestHost>(dir);
    // A fatal failure here makes gtest skip the test body, so no client is created for port 0;
    // TearDown still runs.
    ASSERT_NE(host->port, 0);
  }
  void TearDown() override {
    // The host goes before its folder, so the files are not deleted underneath it.
    host.reset();
    fs::remove_all(dir);
  }
  std::unique_ptr<Client> pair(const std::string& deviceId) {
    auto c = std::make_unique<Client>(host->port);
    auto h = hello(deviceId);
    h["code"] = host->code();
    c->send(h);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value. The "templates" message after it is read past without being required.
    EXPECT_TRUE(c->nextOfType("deck"));
    c->nextOfType("templates");
    return c;
  }
  // Sends the messages, then a ping; once its pong is back every call the server made
  // for them has been printed. Gives those calls, without the routine ones.
  // Calls made off the main thread may come after the pong: up to `wanted` calls are
  // waited for a while longer.
  std::vector<std::string> callsFor(Client& c, const std::vector<Json>& messages, std::size_t wanted = 0) {
    host->skipOutput();
    // Output printed before this point belongs to earlier commands or messages; the scan below
    // starts at this index and so leaves it out.
    std::size_t from = host->lines.size();
    for (const auto& m : messages) c.send(m);
    c.send(Json{{"type", "ping"}, {"value", 99}});
    // The value 99 tells this pong from one that answers another ping. The loop also ends when no
    // further pong arrives.
    while (auto pong = c.nextOfType("pong"))
      if ((*pong)["value"] == 99) break;
    std::vector<std::string> calls;
    auto until = Clock::now() + kestrune::testing::scaled(std::chrono::seconds(10));
    // Each round rebuilds the list from `from`, so a call is not counted twice. With `wanted` 0
    // the body runs once and nothing more is waited for; with 2 it repeats until two calls are
    // there or the scaled ten seconds are over, and then returns what it has, so a missing call
    // shows up as a difference in the comparison.
    do {
      host->skipOutput();
      calls.clear();
      for (std::size_t i = from; i < host->lines.size(); ++i) {
        const auto& line = host->lines[i];
        if (line.rfind("call ", 0) != 0) continue;
        if (line.rfind("call Live.refresh", 0) == 0 || line.rfind("call HttpClient.", 0) == 0) continue;
        // Drops the five characters of "call ", which leaves the form the tests write, such as
        // `Live.forgetTrackRead []`.
        calls.push_back(line.substr(5));
      }
    } while (calls.size() < wanted && Clock::now() < until);
    return calls;
  }

  fs::path dir;
  std::unique_ptr<TestHost> host;
};

Json msg(const char* type, const char* id) { return Json{{"type", type}, {"id", id}}; }
// Takes the message by value and returns the changed copy, so calls can be nested to set several
// fields.
Json with(Json m, const char* field, Json value) {
  m[field] = std::move(value);
  return m;
}

TEST_F(PressTest, EachPressOrSetReachesTheComputerAsSpecified) {
  auto c = pair("ipad");
  // The rows below depend on these values: with a duration of 200 a seek to 50 goes through while
  // 300 and -1 are ignored, "Music" is the player named in the expected calls, and r1 is the one
  // listed reminder.
  host->command(
      R"(live {"track":{"title":"Song","artist":"Band","position":10,"duration":200,"playing":true,"app":"Music"},"todos":[{"id":"r1","title":"Call"}],"todoCount":1})");
  // The clipboard history holds one entry, c1.
  host->command("answer yes");
  host->command("toggle clipboard");
  host->command("copy copied text");
  // All rows share one client and one host, so their order matters: the row that presses clipboard
  // entry c1 has to come before the one that clears the history. An empty list means that no call
  // may be printed. The id "mic" matches no module of the deck, whose microphone key is "kmic".
  // Volumes outside 0 to 1 are clamped, so 1.7 arrives as 1.0 and -0.2 as 0.0.
  struct Case {
    const char* what;
    Json message;
    std::vector<std::string> calls;
  } cases[] = {
      {"key", msg("press", "k1"), {R"(Launcher.openURL ["https:\/\/example.com"])"}},
      {"set on a key", msg("set", "k1"), {}},
      {"micmute is a one-shot action",
       msg("press", "kmic"),
       {R"(AudioDevices.hasMute ["input"])", R"(AudioDevices.muted ["input"])",
        R"(AudioDevices.setMuted ["input",true])"}},
      {"a badge without a count or a default opens nothing",
       msg("press", "mail"),
       {R"(Launcher.defaultApplication ["x-scheme-handler\/mailto"])"}},
      {"favorites are not searched", msg("press", "mic"), {}},
      {"listed reminder", with(msg("press", "t"), "name", "r1"), {R"(CalendarStore.completeTodo ["r1"])"}},
      {"unlisted reminder", with(msg("press", "t"), "name", "r2"), {}},
      {"clipboard entry", with(msg("press", "cb"), "name", "c1"), {R"(Clipboard.writeText ["copied text"])"}},
      {"clipboard id of another form", with(msg("press", "cb"), "name", "../c1"), {}},
      {"clipboard set 1 clears nothing", with(msg("set", "cb"), "value", 1), {}},
      {"clipboard set 0 clears", with(msg("set", "cb"), "value", 0), {}},
      {"play/pause",
       msg("press", "np"),
       {R"(MediaPlayers.sendCommand ["Music","playpause"])", "Live.forgetTrackRead []"}},
      {"skip",
       with(msg("set", "np"), "name", "next"),
       {R"(MediaPlayers.sendCommand ["Music","next"])", "Live.forgetTrackRead []"}},
      {"no such skip", with(msg("set", "np"), "name", "playpause"), {}},
      {"seek", with(msg("set", "np"), "value", 50), {R"(MediaPlayers.seek ["Music",50.0])", "Live.forgetTrackRead []"}},
      {"seek past the end", with(msg("set", "np"), "value", 300), {}},
      {"seek before the start", with(msg("set", "np"), "value", -1), {}},
      {"volume above 1", with(msg("set", "v"), "value", 1.7), {R"(AudioDevices.setVolume ["output",1.0])"}},
      {"volume below 0", with(msg("set", "v"), "value", -0.2), {R"(AudioDevices.setVolume ["output",0.0])"}},
      {"volume without value", msg("set", "v"), {}},
      {"mute", with(msg("press", "v"), "name", "mute"), {R"(AudioDevices.setMuted ["output",true])"}},
      {"toggle is no mute action", with(msg("press", "v"), "name", "toggle"), {}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    // The number of expected calls is also the number to wait for, which covers calls made off the
    // main thread.
    EXPECT_EQ(callsFor(*c, {tc.message}, tc.calls.size()), tc.calls);
  }
}

TEST_F(PressTest, ABadgeOpensTheApplicationItsCountCameFrom) {
  auto c = pair("ipad");
  // Both mail programs are installed and Evolution is the default, so the two presses can tell the
  // default from the program that has the count.
  host->command("installed org.gnome.Geary org.gnome.Evolution");
  host->command("default x-scheme-handler/mailto org.gnome.Evolution");
  EXPECT_EQ(callsFor(*c, {msg("press", "mail")}, 2),
            (std::vector<std::string>{R"(Launcher.defaultApplication ["x-scheme-handler\/mailto"])",
                                      R"(Launcher.launchApp ["org.gnome.Evolution"])"}));
  // With a count on Geary the press launches Geary, although the default application is still
  // asked for first and is still Evolution.
  host->command("badge org.gnome.Geary 4");
  host->command("badge org.telegram.desktop 2");  // a chat application: not for the mail widget
  EXPECT_EQ(callsFor(*c, {msg("press", "mail")}, 2),
            (std::vector<std::string>{R"(Launcher.defaultApplication ["x-scheme-handler\/mailto"])",
                                      R"(Launcher.launchApp ["org.gnome.Geary"])"}));
  // A set on the widget opens nothing.
  EXPECT_EQ(callsFor(*c, {msg("set", "mail")}), std::vector<std::string>{});
}

TEST_F(PressTest, ClipboardEntriesAreCopiedBackAndCleared) {
  auto c = pair("ipad");
  host->command("answer yes");
  host->command("toggle clipboard");
  host->command("clips first second");
  // Skips clipboard messages until one lists exactly `count` entries, since lists from before the
  // latest change may still be queued. When messages run out it returns a null Json: its size is
  // 0, which fails the check for two entries, and it does not equal an empty array, so a timeout
  // cannot pass for a cleared list.
  auto clips = [&](std::size_t count) -> Json {
    for (;;) {
      auto m = c->nextOfType("clipboard");
      if (!m) return Json();
      if (m->contains("clips") && (*m)["clips"].size() == count) return (*m)["clips"];
    }
  };
  auto listed = clips(2);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1]["preview"], "second");
  // The id comes from the list the iPad received, as a real client would get it.
  EXPECT_EQ(callsFor(*c, {with(msg("press", "cb"), "name", listed[1]["id"])}, 1),
            (std::vector<std::string>{R"(Clipboard.writeText ["second"])"}));
  c->send(with(msg("set", "cb"), "value", 0));
  // Waiting for the empty list makes sure the clearing is done before the old id is pressed again.
  EXPECT_EQ(clips(0), Json::array());
  // Cleared: the id names nothing any more.
  EXPECT_EQ(callsFor(*c, {with(msg("press", "cb"), "name", listed[1]["id"])}), std::vector<std::string>{});
}

TEST_F(PressTest, KeyPressRefreshesAfterItsAction) {
  auto c = pair("ipad");
  host->skipOutput();
  c->send(msg("press", "k1"));
  ASSERT_TRUE(host->waitFor("call Launcher.openURL "));
  // `callsFor` filters out Live.refresh, so the refresh is checked here on the raw output.
  EXPECT_TRUE(host->waitFor("call Live.refresh []"));
  // A volume set without a value does nothing, not even a refresh.
  c->send(msg("set", "v"));
  c->send(Json{{"type", "ping"}});
  c->nextOfType("pong");
  host->skipOutput();
  EXPECT_FALSE(host->waitFor("call Live.refresh", 0.4));
}

TEST_F(PressTest, LockedMacIgnoresPressesButAnswersDisplaySwitches) {
  auto c = pair("ipad");
  host->command("lock on");
  // The lock takes effect on the server some time after the command; presses sent before the iPad
  // has seen "locked" could still be carried out.
  while (auto live = c->nextOfType("live"))
    if ((*live)["live"]["locked"] == true) break;
  // Two messages go out in one batch, and neither the key nor the volume may lead to a call.
  EXPECT_EQ(callsFor(*c, {msg("press", "k1"), with(msg("set", "v"), "value", 0.5)}), std::vector<std::string>{});
  const std::string appleSilicon = "Turning displays off needs a Mac with Apple silicon.";
  struct Case {
    const char* what;
    Json message;
    bool answered;
  } cases[] = {
      {"display set 1", with(msg("set", "d1"), "value", 1), true},
      {"displays set 0", with(msg("set", "ds"), "value", 0), true},
      {"display set 0.5", with(msg("set", "d1"), "value", 0.5), false},
      {"display press", with(msg("press", "d1"), "value", 1), false},
      {"displays set naming a display", with(with(msg("set", "ds"), "value", 1), "name", "2"), false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    c->send(tc.message);
    c->send(Json{{"type", "ping"}});
    // Counting only what comes before the pong ties each notice to its own row, so a refused
    // request is recognised without waiting for a timeout.
    auto types = c->typesUntil("pong");
    EXPECT_EQ(std::count(types.begin(), types.end(), "notice"), tc.answered ? 1 : 0);
  }
  // The rows above only count notices; this one compares the whole message, so an extra field
  // would fail too.
  c->send(with(msg("set", "d1"), "value", 0));
  auto notice = c->nextOfType("notice");
  ASSERT_TRUE(notice);
  EXPECT_EQ(*notice, (Json{{"type", "notice"}, {"error", appleSilicon}}));
}

TEST_F(PressTest, MacroAndSystemNoticesReachEveryIPad) {
  auto a = pair("a");
  auto b = pair("b");
  a->send(msg("press", "ke"));
  // Only `a` pressed, yet both must get the notice. Reading it from both clients also leaves none
  // queued for the second round below.
  for (auto* c : {a.get(), b.get()}) {
    auto notice = c->nextOfType("notice");
    ASSERT_TRUE(notice);
    EXPECT_EQ((*notice)["error"], "This macro has no steps yet. Add them in Edit Deck on your Mac.");
  }
  // Makes the suspend call fail: the host still attempts it, and the failure is what produces the
  // notice.
  host->command("session refuse on");
  b->send(msg("press", "kz"));
  EXPECT_TRUE(host->waitFor("call Session.suspend []"));
  for (auto* c : {a.get(), b.get()}) {
    auto notice = c->nextOfType("notice");
    ASSERT_TRUE(notice);
    EXPECT_EQ((*notice)["error"], "Couldn't put the Mac to sleep.");
  }
}

// A macro runs its steps on the desktop off the main thread and reports its progress
// to every iPad: step 1 running, then finished (total + 1) without an error.
TEST_F(PressTest, MacroRunsItsStepsAndReportsProgress) {
  auto a = pair("a");
  auto b = pair("b");
  host->skipOutput();
  a->send(msg("press", "km"));
  EXPECT_TRUE(host->waitFor(R"(call Launcher.openURL ["https:\/\/example.com"])"));
  for (auto* c : {a.get(), b.get()}) {
    std::vector<Json> reports;
    // Stops at the first report whose value is not 1. For the single step of "km" that gives the
    // values 1 and 2; a repeated first report would make three entries and a missing one would
    // leave one, and both fail the size check.
    while (auto m = c->nextOfType("macro")) {
      reports.push_back(*m);
      if ((*m)["value"] != 1) break;
    }
    ASSERT_EQ(reports.size(), 2u);
    for (const auto& r : reports) {
      EXPECT_EQ(r["id"], "km");
      EXPECT_EQ(r["total"], 1);
      EXPECT_FALSE(r.contains("error"));
    }
    EXPECT_EQ(reports[0]["value"], 1);
    EXPECT_EQ(reports[1]["value"], 2);
  }
}

}  // namespace
}  // namespace kestrune::testing
