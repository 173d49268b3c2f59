// Now playing over real MPRIS players, end to end: an iPad connected to kestrune-testhost,
// which reads python-dbusmock players on a private bus, presses their controls and
// fetches their artwork from a file or from a local HTTPS server that the host reaches
// through an artwork host injected for the test (certificates still checked).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>

#include "TestPaths.h"
#include "tests/TestSupport.h"
#include "tests/platform/MprisPlayerMock.h"
#include "tests/platform/TestCertificates.h"
#include "tests/server/TestHost.h"

namespace kestrune::testing {
namespace {

using kestrune::test::MprisPlayerMock;
using kestrune::test::PlayerSetup;
using kestrune::test::PrivateMessageBus;

QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "test_server";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  return instance ? *instance : *QCoreApplication::instance();
}

const char* kPlayerDeck = R"({"pages":[{"name":"One","modules":[
  {"id":"np","type":"nowplaying","x":0,"y":0,"w":4,"h":2}]}]})";

// A picture larger than the iPad gets, as PNG.
void writeCover(const std::filesystem::path& path) {
  QImage image(640, 480, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
  image.save(QString::fromStdString(path.string()), "PNG");
}

class RealPlayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    if (bus.address.empty()) GTEST_SKIP() << "dbus-daemon is not available";
    ASSERT_TRUE(kestrune::sourcestest::makeCertificates(folder.path(), "")) << "openssl could not make certificates";
    files = folder.mkdir("files");
    writeCover(files / "cover.png");
    // Bigger than any artwork is allowed to be, and no picture.
    std::ofstream(files / "huge.png", std::ios::binary) << std::string(2'000'001, 'x');
    tls = std::make_unique<kestrune::sourcestest::ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", KESTRUNE_SOURCE_DIR "/tests/platform/tls_test_server.py",
                                 (folder.path() / "leaf.pem").string(), (folder.path() / "leaf.key").string(),
                                 files.string()},
        true);
    const std::string port = tls->line();
    ASSERT_FALSE(port.empty()) << "the HTTPS test server did not start";

    std::ofstream(data.path() / "deck.json", std::ios::binary) << kPlayerDeck;
    host = std::make_unique<TestHost>(
        data.path(),
        std::vector<std::string>{"--real", "players", "--artwork-host", "art.test", "--artwork-via",
                                 "https://127.0.0.1:" + port, (folder.path() / "ca.pem").string()},
        std::vector<std::pair<std::string, std::string>>{{"DBUS_SESSION_BUS_ADDRESS", bus.address}});
    ASSERT_NE(host->port, 0);
  }

  // Starts the player as another program (a media key, its own window) would.
  void play(const MprisPlayerMock& player) {
    auto control = QDBusConnection::connectToBus(QString::fromStdString(bus.address), "kestrune-test-play");
    auto call = QDBusMessage::createMethodCall(QString::fromStdString(player.busName), "/org/mpris/MediaPlayer2",
                                               "org.mpris.MediaPlayer2.Player", "Play");
    control.call(call, QDBus::Block, 5000);
  }
  MprisPlayerMock& start(const PlayerSetup& setup) {
    players.push_back(std::make_unique<MprisPlayerMock>(bus.address, folder.path(), setup));
    EXPECT_TRUE(players.back()->ready) << setup.suffix;
    return *players.back();
  }
  void connect() {
    ipad = std::make_unique<Client>(host->port);
    auto h = hello("ipad");
    h["code"] = host->code();
    ipad->send(h);
    ASSERT_TRUE(ipad->nextOfType("deck"));
  }

  // Reads messages until the track shown has this title and play state; the "art"
  // messages met on the way are kept.
  bool trackUntil(const std::string& title, bool playing, double seconds = 8) {
    auto shown = [&] { return track.is_object() && track["title"] == title && track["playing"] == playing; };
    if (shown()) return true;
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (auto m = ipad->next(secondsLeft(until))) {
      if ((*m)["type"] == "art") arts.push_back(*m);
      if ((*m)["type"] != "live") continue;
      track = (*m)["live"].value("track", Json());
      if (shown()) return true;
    }
    return false;
  }
  // The artwork sent for the track shown now, waiting at most `seconds` for it.
  std::optional<std::string> artwork(double seconds) {
    auto key = [&](const Json& art) { return art["name"].get<std::string>(); };
    auto current = [&]() -> std::optional<std::string> {
      for (auto it = arts.rbegin(); it != arts.rend(); ++it)
        if (key(*it).find(track["title"].get<std::string>()) != std::string::npos) return (*it)["art"];
      return std::nullopt;
    };
    if (auto a = current()) return a;
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (auto m = ipad->next(secondsLeft(until))) {
      if ((*m)["type"] == "art") arts.push_back(*m);
      if ((*m)["type"] == "live") track = (*m)["live"].value("track", Json());
      if (auto a = current()) return a;
    }
    return std::nullopt;
  }
  // Moves the live collector's clock past the players' poll interval and ticks.
  void poll() {
    host->command("advance 2");
    host->command("tick");
  }
  void set(Json fields) {
    fields["type"] = "set";
    fields["id"] = "np";
    ipad->send(fields);
  }

  TempFolder folder, data;
  std::filesystem::path files;
  PrivateMessageBus bus;
  std::unique_ptr<kestrune::sourcestest::ChildProcess> tls;
  std::vector<std::unique_ptr<MprisPlayerMock>> players;
  std::unique_ptr<TestHost> host;
  std::unique_ptr<Client> ipad;
  Json track;
  std::vector<Json> arts;
};

// The picture the iPad got: Base64 of a JPEG within the size limit, at most 300 pixels.
void expectSmallPicture(const std::optional<std::string>& art) {
  ASSERT_TRUE(art);
  EXPECT_LE(art->size(), 98'304u);
  QImage image = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(*art)), "JPEG");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(std::max(image.width(), image.height()), 300);
}

TEST_F(RealPlayersTest, TheChosenPlayerItsControlsAndItsArtwork) {
  auto& music = start({.suffix = "vlc", .title = "Music Song", .artUrl = "file://" + (files / "cover.png").string()});
  auto& spotify = start({.suffix = "spotify",
                         .title = "Spotify Song",
                         .trackId = "spotify:track:abc",
                         .trackIdType = "s",
                         .artUrl = "https://art.test/files/cover.png"});
  connect();

  // Both paused: the first player, the "Music" one, is shown, with its file's artwork.
  ASSERT_TRUE(trackUntil("Music Song", false)) << track.dump();
  EXPECT_EQ(track["app"], "Music");
  EXPECT_EQ(track["duration"], 215);
  EXPECT_EQ(track["position"], 42);
  expectSmallPicture(artwork(10));

  // Polls that find the same paused track send nothing.
  for (int i = 0; i < 2; ++i) poll();
  auto types = ipad->typesWithin(1.5);
  EXPECT_EQ(std::count(types.begin(), types.end(), "live"), 0);

  // The widget's controls reach the player shown.
  set({{"name", "next"}});
  set({{"name", "previous"}});
  set({{"value", 100}});
  set({{"value", 300}});  // past the end: nothing
  ipad->send(Json{{"type", "press"}, {"id", "np"}});
  ASSERT_TRUE(trackUntil("Music Song", true)) << track.dump();
  EXPECT_EQ(music.callsOf("Next").size(), 1u);
  EXPECT_EQ(music.callsOf("Previous").size(), 1u);
  auto seeks = music.callsOf("SetPosition");
  ASSERT_EQ(seeks.size(), 1u);
  EXPECT_EQ(seeks[0].args.value(1).toLongLong(), 100'000'000);
  EXPECT_EQ(music.callsOf("PlayPause").size(), 1u);
  EXPECT_TRUE(spotify.calls().empty());

  // Spotify plays too: the first playing player stays. Once that one pauses, Spotify is
  // shown, with its artwork from the image host over HTTPS.
  play(spotify);
  ipad->send(Json{{"type", "press"}, {"id", "np"}});
  ASSERT_TRUE(trackUntil("Spotify Song", true)) << track.dump();
  EXPECT_EQ(track["app"], "Spotify");
  EXPECT_EQ(music.callsOf("PlayPause").size(), 2u);
  expectSmallPicture(artwork(10));
  // A track whose id is no object path is moved by the difference.
  set({{"value", 50}});
  ASSERT_TRUE(kestrune::sourcestest::pumpUntil([&] { return spotify.callsOf("Seek").size() == 1; }, 5000));
  EXPECT_EQ(spotify.callsOf("Seek")[0].args.value(0).toLongLong(), 8'000'000);
  EXPECT_TRUE(spotify.callsOf("SetPosition").empty());
}

// Artwork that must not reach the iPad: each case shows its track, and no picture
// follows while the next track (whose picture is allowed) gets its own.
TEST_F(RealPlayersTest, ArtworkFromElsewhereTooBigOrRedirectedIsRefused) {
  connect();
  struct Case {
    const char* title;
    std::string artUrl;
  } refused[] = {
      {"Other Host", "https://other.test/files/cover.png"},
      {"Too Big Download", "https://art.test/big?n=2000001"},
      {"Redirected", "https://art.test/redirect"},
      {"Huge File", "file://" + (files / "huge.png").string()},
  };
  int n = 0;
  for (const auto& c : refused) {
    players.clear();
    start({.suffix = "vlc.case" + std::to_string(n++), .status = "Playing", .title = c.title, .artUrl = c.artUrl});
    ASSERT_TRUE(trackUntil(c.title, true)) << c.title << " " << track.dump();
    EXPECT_FALSE(artwork(2)) << c.title;
  }
  players.clear();
  start(
      {.suffix = "vlc.allowed", .status = "Playing", .title = "Allowed", .artUrl = "https://art.test/files/cover.png"});
  ASSERT_TRUE(trackUntil("Allowed", true)) << track.dump();
  expectSmallPicture(artwork(10));
  EXPECT_EQ(arts.size(), 1u);
}

}  // namespace
}  // namespace kestrune::testing
