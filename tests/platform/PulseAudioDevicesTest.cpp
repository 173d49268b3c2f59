#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "model/Log.h"
#include "platform/linux/PulseAudioDevices.h"
#include "tests/TestSupport.h"
#include "tests/platform/PulseServer.h"
#include "tests/platform/QtApp.h"

using namespace kestrune::platform;
using kestrune::test::PulseServer;

namespace {

using kestrune::test::app;

// Runs the event loop until the condition holds, at most ten seconds.
bool eventually(const std::function<bool()>& condition) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > 10000) return false;
    app().processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The voluntary context switches so far of this process's thread of that name, or -1.
long switchesOf(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (!std::getline(comm, line) || line != name) continue;
    std::ifstream status(task.path() / "status");
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  }
  return -1;
}

class PulseAudioDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    if (!PulseServer::available()) GTEST_SKIP() << "pulseaudio or pactl is not installed";
    // The client library finds the private server through this and nothing else.
    ::setenv("PULSE_SERVER", server.address().c_str(), 1);
    ::setenv("HOME", (folder.path() / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
    kestrune::setLogSink([this](std::string_view line) { log.emplace_back(line); });
  }
  void TearDown() override { kestrune::setLogSink({}); }

  bool startServer() {
    if (!server.start()) return false;
    // Known defaults, whatever the server picked.
    return server.pactl({"set-default-sink", "speakers"}).status == 0 &&
           server.pactl({"set-default-source", "mic"}).status == 0;
  }

  kestrune::testing::TempFolder folder;
  PulseServer server{folder.path()};
  std::vector<std::string> log;
};

TEST_F(PulseAudioDevicesTest, ReadsTheSinksTheDefaultsAndTheirLevels) {
  ASSERT_TRUE(startServer());
  ASSERT_EQ(server.pactl({"set-sink-volume", "speakers", "40%"}).status, 0);
  ASSERT_EQ(server.pactl({"set-source-mute", "mic", "1"}).status, 0);
  PulseAudioDevices devices;
  ASSERT_TRUE(devices.connected());

  EXPECT_EQ(devices.outputDevices(),
            (std::vector<AudioOutput>{{"speakers", "Speakers"}, {"headphones", "Headphones"}}));
  EXPECT_EQ(devices.defaultOutputUID(), "speakers");
  ASSERT_TRUE(devices.volume(AudioScope::output));
  EXPECT_NEAR(*devices.volume(AudioScope::output), 0.40, 0.005);
  EXPECT_EQ(devices.muted(AudioScope::output), false);
  EXPECT_EQ(devices.muted(AudioScope::input), true);
  EXPECT_NEAR(devices.volume(AudioScope::input).value_or(-1), 1.0, 0.005);
  EXPECT_TRUE(devices.hasMute(AudioScope::output));
  EXPECT_TRUE(devices.hasMute(AudioScope::input));

  // A sink's monitor is no microphone: with it as the default source there is no input.
  ASSERT_EQ(server.pactl({"set-default-source", "speakers.monitor"}).status, 0);
  EXPECT_TRUE(eventually([&] { return !devices.muted(AudioScope::input); }));
  EXPECT_FALSE(devices.volume(AudioScope::input));
  EXPECT_FALSE(devices.hasMute(AudioScope::input));
  devices.setMuted(AudioScope::input, true);
  EXPECT_EQ(server.ask({"get-source-mute", "speakers.monitor"}), "Mute: no");
}

TEST_F(PulseAudioDevicesTest, SwitchesTheDefaultOutput) {
  ASSERT_TRUE(startServer());
  PulseAudioDevices devices;
  ASSERT_TRUE(devices.connected());

  EXPECT_TRUE(devices.setDefaultOutput("headphones"));
  EXPECT_EQ(devices.defaultOutputUID(), "headphones");  // at once, before the server's event
  EXPECT_EQ(server.ask({"get-default-sink"}), "headphones");

  // Only a listed output can become the default; a source's name is none.
  for (const char* uid : {"", "nonexistent", "mic", "speakers.monitor"}) {
    EXPECT_FALSE(devices.setDefaultOutput(uid)) << uid;
    EXPECT_EQ(server.ask({"get-default-sink"}), "headphones") << uid;
  }
}

TEST_F(PulseAudioDevicesTest, WritesVolumeAndMuteToTheDefaultDevices) {
  ASSERT_TRUE(startServer());
  PulseAudioDevices devices;
  ASSERT_TRUE(devices.connected());

  struct Case {
    AudioScope scope;
    double level;
    double expected;
  };
  // Levels outside 0 to 1 are held to it; every channel gets the level (65536 is the
  // server's 100 %).
  for (const auto& c :
       {Case{AudioScope::output, 0.3, 0.3}, Case{AudioScope::output, 1.7, 1.0}, Case{AudioScope::output, -0.5, 0.0},
        Case{AudioScope::input, 0.6, 0.6}, Case{AudioScope::input, 0.25, 0.25}}) {
    devices.setVolume(c.scope, c.level);
    EXPECT_NEAR(devices.volume(c.scope).value_or(-1), c.expected, 0.001) << c.level;
    const auto shown = c.scope == AudioScope::output ? server.ask({"get-sink-volume", "speakers"})
                                                     : server.ask({"get-source-volume", "mic"});
    const auto raw = std::to_string(std::lround(c.expected * 65536));
    EXPECT_NE(shown.find("front-left: " + raw + " /"), std::string::npos) << c.level << ": " << shown;
    EXPECT_NE(shown.find("front-right: " + raw + " /"), std::string::npos) << c.level << ": " << shown;
  }
  devices.setVolume(AudioScope::output, std::nan(""));
  EXPECT_NEAR(devices.volume(AudioScope::output).value_or(-1), 0.0, 0.001);

  for (bool muted : {true, false, true}) {
    devices.setMuted(AudioScope::output, muted);
    devices.setMuted(AudioScope::input, !muted);
    EXPECT_EQ(devices.muted(AudioScope::output), muted);
    EXPECT_EQ(devices.muted(AudioScope::input), !muted);
    EXPECT_EQ(server.ask({"get-sink-mute", "speakers"}), muted ? "Mute: yes" : "Mute: no");
    EXPECT_EQ(server.ask({"get-source-mute", "mic"}), muted ? "Mute: no" : "Mute: yes");
  }
  // The other sink was never touched.
  EXPECT_EQ(server.ask({"get-sink-mute", "headphones"}), "Mute: no");
}

TEST_F(PulseAudioDevicesTest, ChangesMadeElsewhereAreAnnounced) {
  ASSERT_TRUE(startServer());
  PulseAudioDevices devices;
  ASSERT_TRUE(devices.connected());
  int changes = 0;
  const auto changedFollowed = devices.changed.subscribe([&] { ++changes; });

  ASSERT_EQ(server.pactl({"set-sink-volume", "speakers", "45%"}).status, 0);
  EXPECT_TRUE(eventually(
      [&] { return changes > 0 && std::abs(devices.volume(AudioScope::output).value_or(0) - 0.45) < 0.005; }));

  changes = 0;
  ASSERT_EQ(server.pactl({"set-default-sink", "headphones"}).status, 0);
  EXPECT_TRUE(eventually([&] { return changes > 0 && devices.defaultOutputUID() == "headphones"; }));

  changes = 0;
  ASSERT_EQ(server.pactl({"set-source-mute", "mic", "1"}).status, 0);
  EXPECT_TRUE(eventually([&] { return changes > 0 && devices.muted(AudioScope::input) == true; }));

  // A new sink joins the list.
  changes = 0;
  ASSERT_EQ(
      server.pactl({"load-module", "module-null-sink", "sink_name=hdmi", "sink_properties=device.description=HDMI"})
          .status,
      0);
  EXPECT_TRUE(eventually([&] { return changes > 0 && devices.outputDevices().size() == 3; }));
  EXPECT_EQ(devices.outputDevices().back(), (AudioOutput{"hdmi", "HDMI"}));
}

TEST_F(PulseAudioDevicesTest, SurvivesTheServerGoingAndComingBack) {
  ASSERT_TRUE(startServer());
  PulseAudioDevices devices(std::chrono::milliseconds(100));
  ASSERT_TRUE(devices.connected());
  int changes = 0;
  const auto changedFollowed = devices.changed.subscribe([&] { ++changes; });

  server.stop();
  EXPECT_TRUE(eventually([&] { return changes > 0 && !devices.connected(); }));
  EXPECT_TRUE(devices.outputDevices().empty());
  EXPECT_FALSE(devices.defaultOutputUID());
  EXPECT_FALSE(devices.volume(AudioScope::output));
  EXPECT_FALSE(devices.muted(AudioScope::input));
  EXPECT_FALSE(devices.hasMute(AudioScope::output));
  EXPECT_FALSE(devices.setDefaultOutput("speakers"));
  devices.setVolume(AudioScope::output, 0.5);  // nothing to write to; nothing breaks
  devices.setMuted(AudioScope::input, true);

  // Several failed attempts later there is still just the one line.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 600) app().processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("sound server"), std::string::npos) << log[0];

  changes = 0;
  ASSERT_TRUE(startServer());
  EXPECT_TRUE(eventually([&] { return changes > 0 && devices.connected() && devices.outputDevices().size() == 2; }));
  devices.setVolume(AudioScope::output, 0.5);
  EXPECT_NE(server.ask({"get-sink-volume", "speakers"}).find("front-left: 32768 /"), std::string::npos);
  EXPECT_EQ(log.size(), 2u);
}

// Made and never asked, it reaches no server and says nothing; the first read connects
// and already sees the devices.
TEST_F(PulseAudioDevicesTest, ReachesNothingBeforeItIsAsked) {
  { PulseAudioDevices unasked; }
  EXPECT_TRUE(log.empty());
  ASSERT_TRUE(startServer());
  PulseAudioDevices devices;
  EXPECT_EQ(server.ask({"list", "clients"}).find("Kestrune"), std::string::npos);
  EXPECT_EQ(devices.defaultOutputUID(), "speakers");
  EXPECT_NE(server.ask({"list", "clients"}).find("Kestrune"), std::string::npos);
  EXPECT_TRUE(log.empty());
}

TEST_F(PulseAudioDevicesTest, StartsWithoutAServerAndConnectsWhenOneComes) {
  PulseAudioDevices devices(std::chrono::milliseconds(100));
  EXPECT_FALSE(devices.connected());
  EXPECT_TRUE(devices.outputDevices().empty());
  EXPECT_FALSE(devices.volume(AudioScope::input));
  EXPECT_FALSE(devices.setDefaultOutput("speakers"));
  EXPECT_EQ(log.size(), 1u);

  int changes = 0;
  const auto changedFollowed = devices.changed.subscribe([&] { ++changes; });
  ASSERT_TRUE(startServer());
  EXPECT_TRUE(eventually([&] { return changes > 0 && devices.defaultOutputUID() == "speakers"; }));
  EXPECT_EQ(devices.outputDevices().size(), 2u);
}

// With no server and no socket, nothing is tried until the socket appears, however
// short the first interval: on a machine without sound the sound thread sleeps.
TEST_F(PulseAudioDevicesTest, TriesNothingWhileTheSocketIsMissing) {
  PulseAudioDevices devices(std::chrono::milliseconds(10));
  EXPECT_FALSE(devices.connected());
  // The thread names itself once it runs.
  ASSERT_TRUE(eventually([] { return switchesOf("kestrune.sound") >= 0; }));
  const long before = switchesOf("kestrune.sound");
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 600) app().processEvents(QEventLoop::AllEvents, 20);
  // At most the end of the first attempt; attempts every 10, 20, 40 ... ms make five or more.
  EXPECT_LE(switchesOf("kestrune.sound") - before, 2);

  ASSERT_TRUE(startServer());
  EXPECT_TRUE(eventually([&] { return devices.connected() && devices.defaultOutputUID() == "speakers"; }));
}

// The attempts back off, so a server that appears is found through its socket, not by
// the next attempt: with attempts an hour apart, the server is still connected at once,
// also when it goes and comes back, and when its socket's folder did not exist before.
TEST_F(PulseAudioDevicesTest, ConnectsWhenTheServersSocketAppears) {
  std::filesystem::remove_all(folder.path() / "run" / "pulse");
  PulseAudioDevices devices(std::chrono::hours(1));
  EXPECT_FALSE(devices.connected());
  ASSERT_TRUE(startServer());
  EXPECT_TRUE(eventually([&] { return devices.connected() && devices.defaultOutputUID() == "speakers"; }));

  server.stop();
  EXPECT_TRUE(eventually([&] { return !devices.connected(); }));
  ASSERT_TRUE(startServer());
  EXPECT_TRUE(eventually([&] { return devices.connected() && devices.outputDevices().size() == 2; }));
}

}  // namespace
