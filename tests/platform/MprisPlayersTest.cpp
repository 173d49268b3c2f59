/*
 * Runs MprisPlayers against fake players on a private bus and checks how it names, reads and
 * commands them. The fixture owns the bus, a folder and the players; a test starts players, builds
 * an MprisPlayers on connection() and compares its answers with the setups, or with the calls the
 * mocks logged. Commands and change signals take effect some time later, so they are awaited with
 * eventually, which also keeps the Qt event loop turning.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <future>
#include <limits>

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QElapsedTimer>

#include "platform/linux/MprisPlayers.h"
#include "tests/TestSupport.h"
#include "tests/platform/MprisPlayerMock.h"
#include "tests/platform/QtApp.h"

using namespace kestrune::platform;
using kestrune::test::MprisPlayerMock;
using kestrune::test::PlayerSetup;

namespace {

using kestrune::test::app;

// Polls a condition while running the event loop, without which no D-Bus signal would be
// delivered. The condition is tested before the clock, so one that already holds succeeds at once;
// otherwise false comes back after about 10 seconds.
bool eventually(const std::function<bool()>& condition) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > 10000) return false;
    app().processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Tries the import with /usr/bin/python3, the interpreter the mocks are started with, so a module
// installed for another Python does not count.
bool dbusmockAvailable() {
  return kestrune::test::runProgram({"/usr/bin/python3", "-c", "import dbusmock"}).status == 0;
}

// Holds what the tests share. The folder and the bus are declared before the players and so
// outlive them, even without the clearing in TearDown.
class MprisPlayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    // A skip in SetUp also keeps the test body from running, so the bodies need no check of their
    // own.
    if (bus.address.empty()) GTEST_SKIP() << "dbus-daemon is not available";
    if (!dbusmockAvailable()) GTEST_SKIP() << "python3-dbusmock is not installed";
  }
  void TearDown() override {
    // Stops the players while their bus still runs. The MprisPlayers on the connection was a local
    // of the test body and is gone by now, so the connection can be dropped. Its name is empty if
    // the test never asked for one.
    players.clear();
    if (!connectionName.isEmpty()) QDBusConnection::disconnectFromBus(connectionName);
  }

  // The reference stays valid when further players are started, since the vector holds pointers,
  // and ends with TearDown. A player that does not appear is reported as a failure, but the test
  // goes on.
  MprisPlayerMock& start(const PlayerSetup& setup) {
    players.push_back(std::make_unique<MprisPlayerMock>(bus.address, folder.path(), setup));
    EXPECT_TRUE(players.back()->ready) << setup.suffix;
    return *players.back();
  }
  QDBusConnection connection() {
    // Made from the bus address and kept for TearDown. It differs from the name the mocks use, so
    // dropping it does not close their control connection.
    connectionName = QString::fromStdString("kestrune-mpris " + bus.address);
    return QDBusConnection::connectToBus(QString::fromStdString(bus.address), connectionName);
  }
  // Reads on another thread, as the now-playing queue does.
  static std::vector<std::optional<PlayerTrack>> readElsewhere(MprisPlayers& mpris) {
    // get() blocks the main thread with no event loop turning, so a readPlayers that waited for
    // the main thread would hang here.
    return std::async(std::launch::async, [&] { return mpris.readPlayers(); }).get();
  }

  kestrune::testing::TempFolder folder;
  kestrune::test::PrivateMessageBus bus;
  std::vector<std::unique_ptr<MprisPlayerMock>> players;
  QString connectionName;
};

// The names and methods need no bus: the mapping itself.
TEST(MprisPlayerNames, BusNamesAndCommands) {
  // The part after the prefix decides. A further instance adds a dotted part, so
  // spotify.instance42 is still Spotify, while spotifyd merely begins alike and falls under Music.
  EXPECT_EQ(MprisPlayers::playerNameForBus("org.mpris.MediaPlayer2.spotify"), "Spotify");
  EXPECT_EQ(MprisPlayers::playerNameForBus("org.mpris.MediaPlayer2.spotify.instance42"), "Spotify");
  EXPECT_EQ(MprisPlayers::playerNameForBus("org.mpris.MediaPlayer2.vlc"), "Music");
  EXPECT_EQ(MprisPlayers::playerNameForBus("org.mpris.MediaPlayer2.spotifyd"), "Music");
  EXPECT_TRUE(isPlayerName("Spotify"));
  EXPECT_FALSE(isPlayerName("music"));

  // Three commands map to a method. The word seek does not, as seeking needs a position and goes
  // through seek() instead.
  const std::pair<const char*, std::optional<QString>> methods[] = {{"playpause", "PlayPause"},
                                                                    {"previous", "Previous"},
                                                                    {"next", "Next"},
                                                                    {"seek", std::nullopt},
                                                                    {"", std::nullopt}};
  for (const auto& [command, method] : methods) EXPECT_EQ(MprisPlayers::methodFor(command), method) << command;
}

// Two players describe their tracks in different D-Bus types and must come out in the same form.
// Times turn from microseconds into seconds: a length of 180000000 becomes 180 and a position of
// 5000000 becomes 5.
TEST_F(MprisPlayersTest, ReadsEachPlayerUnderItsName) {
  start({.suffix = "spotify",
         .status = "Paused",
         .title = "Paused Song",
         .artists = {"Solo"},
         .length = 180000000,
         .lengthType = "t",
         .trackId = "spotify:track:4uLU6hMCjMI75M1A2tKUQC",
         .trackIdType = "s",
         .position = 5000000,
         .artUrl = "https://i.scdn.co/image/ab67616d0000b273"});
  start({.suffix = "vlc.instance4242", .status = "Playing", .artists = {"Artist A", "Artist B"}});
  // A proxy that repeats the last active player is no player of its own.
  start({.suffix = "playerctld", .status = "Playing", .title = "Proxied"});
  MprisPlayers mpris(connection());

  // Music comes before Spotify although Spotify was started first, and readPlayers answers in this
  // same order, which the indexes below rely on.
  EXPECT_EQ(mpris.runningPlayers(), (std::vector<std::string>{"Music", "Spotify"}));
  const auto answers = readElsewhere(mpris);
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(answers[0]->player, "Music");
  // This player leaves most fields to the defaults of PlayerSetup, hence Song One, 215 s and 42 s.
  EXPECT_EQ(answers[0]->track.title, "Song One");
  EXPECT_EQ(answers[0]->track.artist, "Artist A, Artist B");
  EXPECT_DOUBLE_EQ(answers[0]->track.duration, 215);
  EXPECT_DOUBLE_EQ(answers[0]->track.position, 42);
  EXPECT_TRUE(answers[0]->track.playing);
  EXPECT_EQ(answers[0]->track.app, "Music");
  EXPECT_EQ(answers[0]->trackId, "/org/kestrune/track/1");
  EXPECT_EQ(answers[0]->artUrl, "file:///nonexistent/cover.png");

  ASSERT_TRUE(answers[1]);
  EXPECT_EQ(answers[1]->player, "Spotify");
  EXPECT_EQ(answers[1]->track.title, "Paused Song");
  EXPECT_EQ(answers[1]->track.artist, "Solo");
  EXPECT_DOUBLE_EQ(answers[1]->track.duration, 180);
  EXPECT_DOUBLE_EQ(answers[1]->track.position, 5);
  EXPECT_FALSE(answers[1]->track.playing);
  EXPECT_EQ(answers[1]->track.app, "Spotify");
  // The text id is passed on unchanged, although it is no object path.
  EXPECT_EQ(answers[1]->trackId, "spotify:track:4uLU6hMCjMI75M1A2tKUQC");
  EXPECT_EQ(answers[1]->artUrl, "https://i.scdn.co/image/ab67616d0000b273");
}

// Sends the length as each of the five number types. 215500000 as t gives 215.5, so fractions are
// kept; 4000000000 as u lies above the signed 32-bit maximum of 2147483647 and must not turn
// negative; a length of -5 gives 0.
TEST_F(MprisPlayersTest, ToleratesTheNumberTypesPlayersUseForTheLength) {
  struct Case {
    const char* type;
    std::int64_t length;
    double seconds;
  };
  const Case cases[] = {{"x", 215000000, 215}, {"t", 215500000, 215.5}, {"u", 4000000000, 4000},
                        {"i", 61000000, 61},   {"d", 90000000, 90},     {"x", -5, 0}};
  MprisPlayers mpris(connection());
  // One player at a time, each with its own title, so each answer is that player's.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string title = "Track " + std::to_string(i);
    auto& player = start({.suffix = "player" + std::to_string(i),
                          .title = title,
                          .length = cases[i].length,
                          .lengthType = cases[i].type});
    std::optional<PlayerTrack> answer;
    ASSERT_TRUE(eventually([&] {
      const auto answers = mpris.readPlayers();
      // An answer with no player or with several counts as not yet, and the title check below
      // makes sure the answer belongs to the player just started.
      answer = answers.size() == 1 ? answers[0] : std::nullopt;
      return answer && answer->track.title == title;
    })) << cases[i].type;
    EXPECT_DOUBLE_EQ(answer->track.duration, cases[i].seconds) << cases[i].type << " " << cases[i].length;
    // The player must be gone before the next one starts, because two of them would share the
    // single Music entry.
    player.stop();
    ASSERT_TRUE(eventually([&] { return mpris.runningPlayers().empty(); }));
  }
}

// A stopped player keeps its place in the answers, but the place is empty: one entry without a
// track, as opposed to no entries when no player runs.
TEST_F(MprisPlayersTest, AStoppedPlayerOrOneWithoutATrackAnswersNothing) {
  start({.suffix = "spotify", .status = "Stopped"});
  MprisPlayers mpris(connection());
  auto answers = readElsewhere(mpris);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0]);

  // The pure reading of a player's properties, for the shapes a bus cannot easily make.
  QVariantMap playing{{"PlaybackStatus", "Playing"},
                      {"Metadata", QVariantMap{{"xesam:title", "T"}, {"xesam:artist", "Only"}}}};
  // The artist is a plain string here and not a list, and the position and track id are missing; a
  // title and a play state are enough for a track.
  auto track = MprisPlayers::trackFromProperties("Music", playing);
  ASSERT_TRUE(track);
  EXPECT_EQ(track->track.artist, "Only");
  EXPECT_EQ(track->track.position, 0);  // no Position given
  EXPECT_FALSE(track->trackId);
  // Both keys are needed: leaving out either the metadata or the play state yields no track.
  EXPECT_FALSE(MprisPlayers::trackFromProperties("Music", {{"PlaybackStatus", "Playing"}}));
  EXPECT_FALSE(MprisPlayers::trackFromProperties("Music", {{"Metadata", playing["Metadata"]}}));
}

// Looks in both logs for what arrived and for what must stay away. The type of the track id
// decides how a seek is sent, so one player has a text id and the other an object path.
TEST_F(MprisPlayersTest, CommandsAndSeeksReachTheRightPlayer) {
  auto& spotify = start({.suffix = "spotify", .trackId = "spotify:track:abc", .trackIdType = "s"});
  auto& music = start({.suffix = "rhythmbox"});
  MprisPlayers mpris(connection());

  mpris.sendCommand("Spotify", "next");
  mpris.sendCommand("Spotify", "previous");
  mpris.sendCommand("Spotify", "stop");      // no such command
  mpris.sendCommand("Winamp", "playpause");  // no such player
  mpris.sendCommand("Music", "playpause");
  EXPECT_TRUE(eventually([&] { return !music.callsOf("PlayPause").empty(); }));
  // Next was sent before Previous on the same connection, so once Previous is in the log Next is
  // too, and it can be counted without a wait of its own.
  EXPECT_TRUE(eventually([&] { return spotify.callsOf("Previous").size() == 1; }));
  EXPECT_EQ(spotify.callsOf("Next").size(), 1u);
  EXPECT_TRUE(spotify.callsOf("PlayPause").empty());
  EXPECT_TRUE(spotify.callsOf("Stop").empty());
  EXPECT_TRUE(music.callsOf("Next").empty());

  // With an object path as track id: SetPosition on that track.
  mpris.seek("Music", 30.25);
  ASSERT_TRUE(eventually([&] { return !music.callsOf("SetPosition").empty(); }));
  const auto set = music.callsOf("SetPosition").front();
  ASSERT_EQ(set.args.size(), 2);
  EXPECT_EQ(set.args[0].value<QDBusObjectPath>().path(), "/org/kestrune/track/1");
  // 30.25 s in microseconds.
  EXPECT_EQ(set.args[1].toLongLong(), 30250000);

  // A text id is no object path: an offset from the position (42 s) instead.
  mpris.seek("Spotify", 50);
  ASSERT_TRUE(eventually([&] { return !spotify.callsOf("Seek").empty(); }));
  // 50 s less 42 s is 8 s, or 8000000 microseconds.
  EXPECT_EQ(spotify.callsOf("Seek").front().args.value(0).toLongLong(), 8000000);
  EXPECT_TRUE(spotify.callsOf("SetPosition").empty());

  mpris.pauseAll();  // returns once both were told
  EXPECT_EQ(music.callsOf("Pause").size(), 1u);
  EXPECT_EQ(spotify.callsOf("Pause").size(), 1u);
}

// The offset would be 50000000 plus 9223372036854775808, more than a signed 64-bit number holds.
// It must stop at 9223372036854775807 and not wrap round to a negative one, which would seek
// backwards.
TEST_F(MprisPlayersTest, ASeekByOffsetFromAPositionFarBackStopsAtTheLargestOffset) {
  auto& spotify = start({.suffix = "spotify",
                         .trackId = "spotify:track:abc",
                         .trackIdType = "s",
                         .position = std::numeric_limits<std::int64_t>::min()});
  MprisPlayers mpris(connection());
  mpris.seek("Spotify", 50);
  ASSERT_TRUE(eventually([&] { return !spotify.callsOf("Seek").empty(); }));
  EXPECT_EQ(spotify.callsOf("Seek").front().args.value(0).toLongLong(), std::numeric_limits<std::int64_t>::max());
}

// Both players count as Music and share one entry. The playing one supplies the track and receives
// the command, although the paused one was started first.
TEST_F(MprisPlayersTest, ThePlayingOneOfSeveralMusicPlayersAnswersAndIsCommanded) {
  auto& first = start({.suffix = "audacious", .status = "Paused", .title = "Paused Track"});
  auto& second = start({.suffix = "vlc", .status = "Playing", .title = "Playing Track"});
  MprisPlayers mpris(connection());
  EXPECT_EQ(mpris.runningPlayers(), (std::vector<std::string>{"Music"}));
  const auto answers = readElsewhere(mpris);
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(answers[0]->track.title, "Playing Track");
  mpris.sendCommand("Music", "next");
  EXPECT_TRUE(eventually([&] { return !second.callsOf("Next").empty(); }));
  EXPECT_TRUE(first.callsOf("Next").empty());
}

TEST_F(MprisPlayersTest, PlayersComeAndGoAndAnnounceChanges) {
  MprisPlayers mpris(connection());
  EXPECT_TRUE(mpris.runningPlayers().empty());
  EXPECT_TRUE(mpris.readPlayers().empty());
  int changes = 0;
  const auto changedFollowed = mpris.changed.subscribe([&] { ++changes; });

  auto& music = start({.suffix = "elisa"});
  // The wait asks for the announcement and the right list together, so it does not matter which of
  // them comes first.
  EXPECT_TRUE(eventually([&] { return changes > 0 && mpris.runningPlayers() == std::vector<std::string>{"Music"}; }));
  start({.suffix = "spotify"});
  EXPECT_TRUE(eventually([&] { return mpris.runningPlayers().size() == 2; }));

  // The player's own change (its play state) is announced.
  changes = 0;
  // The mock answers PlayPause by turning Paused into Playing with UpdateProperties, which sends
  // the PropertiesChanged signal awaited here.
  mpris.sendCommand("Music", "playpause");
  EXPECT_TRUE(eventually([&] { return changes > 0; }));
  const auto answers = readElsewhere(mpris);
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[0]);
  EXPECT_TRUE(answers[0]->track.playing);

  changes = 0;
  // Ending the process makes the bus release the player's name, and the list must follow that.
  music.stop();
  EXPECT_TRUE(eventually([&] { return changes > 0 && mpris.runningPlayers() == std::vector<std::string>{"Spotify"}; }));
  EXPECT_EQ(mpris.readPlayers().size(), 1u);
  mpris.sendCommand("Music", "next");  // gone: nothing to send to, nothing breaks
}

TEST_F(MprisPlayersTest, InstalledThroughADesktopEntryOrByRunning) {
  // Only the test's own data folders are searched.
  const auto data = folder.mkdir("data");
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("XDG_DATA_DIRS", folder.mkdir("system").c_str(), 1);
  // Built after the variables are set and before any entry is written, so the entries found below
  // were not there when it was constructed.
  MprisPlayers mpris(connection());
  EXPECT_FALSE(mpris.isInstalled("Spotify"));
  EXPECT_FALSE(mpris.isInstalled("Music"));

  folder.write("data/applications/com.spotify.Client.desktop",
               "[Desktop Entry]\nType=Application\nName=Spotify\nExec=spotify\n");
  // A hidden entry is a removed one.
  folder.write("data/applications/org.gnome.Rhythmbox3.desktop",
               "[Desktop Entry]\nType=Application\nName=Rhythmbox\nExec=rhythmbox\nHidden=true\n");
  // The same question was answered with false before the entry was written, so that answer must
  // not be remembered.
  EXPECT_TRUE(mpris.isInstalled("Spotify"));
  EXPECT_FALSE(mpris.isInstalled("Music"));
  EXPECT_FALSE(mpris.isInstalled("Winamp"));

  // No desktop entry in these folders belongs to this player; running is enough to make Music
  // count as installed.
  start({.suffix = "somethingelse"});
  EXPECT_TRUE(eventually([&] { return mpris.isInstalled("Music"); }));
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("XDG_DATA_DIRS");
}

}  // namespace
