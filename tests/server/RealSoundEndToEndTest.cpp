// Sound on the real sound server, end to end: an iPad connected to kestrune-testhost,
// which runs its sound service over a private pulseaudio daemon with two null sinks and
// a null source. What the iPad changes is read back with pactl, and what pactl changes
// reaches the iPad's live state without a press.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>

#include "tests/TestSupport.h"
#include "tests/platform/PulseServer.h"
#include "tests/server/TestHost.h"

namespace kestrune::testing {
namespace {

using kestrune::test::PulseServer;

// The "state" of a key is the name looked up under "on" in the live snapshot, so the tests wait on
// these strings; "gone" names an output that the server lacks.
const char* kSoundDeck = R"({"pages":[{"name":"One","modules":[
  {"id":"vol","type":"volume","x":0,"y":0,"w":4,"h":1},
  {"id":"spk","type":"key","x":0,"y":1,"w":1,"h":1,"state":"output:speakers",
   "action":{"type":"system","value":"output:speakers"}},
  {"id":"hp","type":"key","x":1,"y":1,"w":1,"h":1,"state":"output:headphones",
   "action":{"type":"system","value":"output:headphones"}},
  {"id":"gone","type":"key","x":2,"y":1,"w":1,"h":1,"state":"output:unplugged",
   "action":{"type":"system","value":"output:unplugged"}},
  {"id":"mic","type":"key","x":3,"y":1,"w":1,"h":1,"state":"mic",
   "action":{"type":"system","value":"micmute"}}]}]})";

// The percentage pactl shows first for a volume ("Volume: front-left: 19661 /  30% / …").
int percentOf(const std::string& pactlVolume) {
  // The first slash stands right before the first percentage, and atoi skips the spaces and stops
  // at the percent sign: "19661 /  30% / …" gives 30. Text without a slash gives -1, which no test
  // expects, so a failed query cannot pass for 0%.
  auto slash = pactlVolume.find('/');
  if (slash == std::string::npos) return -1;
  return std::atoi(pactlVolume.c_str() + slash + 1);
}

// Each test gets its own sound server, host and iPad, so defaults, volumes and mutes start afresh,
// while the steps inside one test build on each other.
class RealSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PulseServer::available()) GTEST_SKIP() << "pulseaudio is not installed";
    ASSERT_TRUE(pulse.start()) << "the sound server did not start";
    // The temporary stream closes at the end of this statement, so the deck is complete on disk
    // before the host starts.
    std::ofstream(data.path() / "deck.json", std::ios::binary) << kSoundDeck;
    host = std::make_unique<TestHost>(data.path(), std::vector<std::string>{"--real", "audio"},
                                      std::vector<std::pair<std::string, std::string>>{
                                          {"PULSE_SERVER", pulse.address()},
                                          {"HOME", folder.mkdir("home").string()},
                                      });
    // A failed assertion here ends SetUp and Google Test then skips the test body, so no test runs
    // with a null ipad.
    ASSERT_NE(host->port, 0);
    ipad = std::make_unique<Client>(host->port);
    auto h = hello("ipad");
    h["code"] = host->code();
    ipad->send(h);
    ASSERT_TRUE(ipad->nextOfType("deck"));
  }

  // Reads messages until the latest live snapshot satisfies the condition.
  bool liveUntil(const std::function<bool(const Json&)>& condition, double seconds = 5) {
    // The snapshot already read may satisfy the condition, and then no further message need come.
    // A caller waiting for a change therefore needs a condition that the previous snapshot does
    // not meet.
    if (condition(live)) return true;
    // One deadline covers the whole loop, so a stream of other messages cannot prolong the wait.
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (auto m = ipad->next(secondsLeft(until))) {
      if ((*m)["type"] != "live") continue;
      // Kept even when the condition fails, so that later checks and the failure text see the
      // newest snapshot.
      live = (*m)["live"];
      if (condition(live)) return true;
    }
    return false;
  }
  // A missing key matches neither value: isOn(l, k, false) means listed and off, which is stricter
  // than !isOn(l, k, true).
  static bool isOn(const Json& live, const std::string& key, bool value) {
    return live.contains("on") && live["on"].contains(key) && live["on"][key] == value;
  }
  // The tolerance absorbs the server's whole-number volume steps: 30% is 19661 of 65536, about
  // 0.300003. The presence check must come first, because a snapshot may have no volume.
  static bool volumeNear(const Json& live, double value) {
    return live.contains("volume") && std::fabs(live["volume"].get<double>() - value) < 0.001;
  }

  void press(const char* id, std::optional<std::string> name = std::nullopt) {
    Json m{{"type", "press"}, {"id", id}};
    if (name) m["name"] = *name;
    ipad->send(m);
  }
  void set(const char* id, double value) { ipad->send(Json{{"type", "set"}, {"id", id}, {"value", value}}); }

  // Order matters: pulse takes its path from folder, and destruction runs backwards, so the iPad
  // goes first, then the host, the sound server and last the folders they use.
  TempFolder folder, data;
  PulseServer pulse{folder.path() / "pulse"};
  std::unique_ptr<TestHost> host;
  std::unique_ptr<Client> ipad;
  Json live = Json::object();
};

TEST_F(RealSoundTest, OutputsVolumeMuteAndMicrophoneFromTheIPad) {
  // The listed outputs light their keys; a device the server does not have leaves none.
  ASSERT_EQ(pulse.ask({"get-default-sink"}), "speakers");
  ASSERT_EQ(pulse.ask({"get-default-source"}), "mic");
  ASSERT_TRUE(liveUntil([](const Json& l) {
    return isOn(l, "output:speakers", true) && isOn(l, "output:headphones", false) && l.contains("volume");
  })) << live.dump();
  // Reads the snapshot that liveUntil just accepted, which is known to have "on".
  EXPECT_FALSE(live["on"].contains("output:unplugged"));

  press("hp");
  EXPECT_TRUE(liveUntil([](const Json& l) { return isOn(l, "output:headphones", true); })) << live.dump();
  EXPECT_EQ(pulse.ask({"get-default-sink"}), "headphones");
  EXPECT_TRUE(isOn(live, "output:speakers", false));

  // Values outside 0 to 1 are clamped: 1.7 shows as 1 and reads 100%, -0.2 shows as 0.
  // Neighbouring rows show different values, so the snapshot of one row cannot satisfy the next.
  struct VolumeCase {
    double sent, shown;
    int percent;
  } volumes[] = {{0.25, 0.25, 25}, {1.7, 1, 100}, {-0.2, 0, 0}, {0.5, 0.5, 50}};
  for (const auto& v : volumes) {
    set("vol", v.sent);
    EXPECT_TRUE(liveUntil([&](const Json& l) { return volumeNear(l, v.shown); })) << v.sent << " " << live.dump();
    // Asks for headphones because the key press above made it the default output, which the volume
    // widget controls.
    EXPECT_EQ(percentOf(pulse.ask({"get-sink-volume", "headphones"})), v.percent) << v.sent;
  }

  // The rows run in order. The volume widget is told "mute" or "unmute" by name, while the
  // microphone key sends no name and flips the state, so the same press gives yes and then no. A
  // lit "mic" means muted.
  struct Toggle {
    const char* id;
    std::optional<std::string> name;
    const char* state;
    bool on;
    std::vector<std::string> ask;
    const char* answer;
  } toggles[] = {
      {"vol", "mute", "outputMute", true, {"get-sink-mute", "headphones"}, "Mute: yes"},
      {"vol", "unmute", "outputMute", false, {"get-sink-mute", "headphones"}, "Mute: no"},
      {"mic", std::nullopt, "mic", true, {"get-source-mute", "mic"}, "Mute: yes"},
      {"mic", std::nullopt, "mic", false, {"get-source-mute", "mic"}, "Mute: no"},
  };
  for (const auto& t : toggles) {
    press(t.id, t.name);
    EXPECT_TRUE(liveUntil([&](const Json& l) { return isOn(l, t.state, t.on); })) << t.state << " " << live.dump();
    EXPECT_EQ(pulse.ask(t.ask), t.answer) << t.state;
  }

  // Switching to a device the server does not have says so and changes nothing.
  press("gone");
  auto notice = ipad->nextOfType("notice");
  ASSERT_TRUE(notice);
  EXPECT_EQ((*notice)["error"], "That audio device isn't connected.");
  EXPECT_EQ(pulse.ask({"get-default-sink"}), "headphones");
}

TEST_F(RealSoundTest, ChangesMadeElsewhereArriveWithoutAPressAndTheServerMayRestart) {
  ASSERT_TRUE(liveUntil([](const Json& l) { return isOn(l, "output:speakers", true); })) << live.dump();

  // The order carries meaning: speakers is muted before the default moves to headphones, which was
  // never muted, so "outputMute" must go off again because it follows the default output.
  struct Outside {
    std::vector<std::string> pactl;
    std::function<bool(const Json&)> shown;
  } changes[] = {
      {{"set-sink-volume", "speakers", "30%"}, [](const Json& l) { return volumeNear(l, 0.3); }},
      {{"set-sink-mute", "speakers", "1"}, [](const Json& l) { return isOn(l, "outputMute", true); }},
      {{"set-default-sink", "headphones"},
       [](const Json& l) { return isOn(l, "output:headphones", true) && isOn(l, "outputMute", false); }},
      {{"set-source-mute", "mic", "1"}, [](const Json& l) { return isOn(l, "mic", true); }},
  };
  for (const auto& c : changes) {
    ASSERT_EQ(pulse.pactl(c.pactl).status, 0) << c.pactl[0];
    EXPECT_TRUE(liveUntil(c.shown)) << c.pactl[0] << " " << live.dump();
  }

  // Without the sound server there is no volume and no output to light.
  pulse.stop();
  // Passes when "on" is missing altogether as well as when it merely lacks the output.
  EXPECT_TRUE(liveUntil([](const Json& l) {
    return !l.contains("volume") && !(l.contains("on") && l["on"].contains("output:speakers"));
  })) << live.dump();
  press("vol", "mute");  // nothing to mute: nothing breaks
  set("vol", 0.4);

  // A new server (with its own defaults) is found again, and works.
  ASSERT_TRUE(pulse.start());
  // The snapshot held here is still the one without a server, so this passes only on a new one. It
  // gets ten seconds instead of five, as the host must first connect again.
  EXPECT_TRUE(liveUntil([](const Json& l) { return isOn(l, "output:speakers", true) && l.contains("volume"); }, 10))
      << live.dump();
  set("vol", 0.75);
  EXPECT_TRUE(liveUntil([](const Json& l) { return volumeNear(l, 0.75); })) << live.dump();
  // Speakers is the default again on the new server, so the iPad's volume lands there and not on
  // headphones.
  EXPECT_EQ(percentOf(pulse.ask({"get-sink-volume", "speakers"})), 75);
}

}  // namespace
}  // namespace kestrune::testing
