#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>

#include "live/NowPlayingRules.h"

using namespace kestrune;

namespace {

Track track(double position, bool playing, std::string title = "A") {
  Track t;
  t.title = std::move(title);
  t.artist = "B";
  t.position = position;
  t.duration = 200;
  t.playing = playing;
  return t;
}

std::string png(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  for (int n = 0; n < 50; ++n) painter.fillRect(n * w / 50, 0, w / 50 + 1, h, QColor::fromRgbF(n / 50.0f, 0.3f, 0.6f));
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

QImage decoded(const std::string& base64) {
  return QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(base64)));
}

}  // namespace

TEST(NowPlayingRules, TrackInStep) {
  const double R = 2'000'000;
  struct Case {
    const char* name;
    std::optional<Track> sent, polled;
    double polledAt;
    bool inStep;
  };
  const Case cases[] = {
      {"played on", track(10, true), track(13.5, true), R + 3, true},
      {"too far", track(10, true), track(60, true), R + 3, false},
      {"state differs", track(10, true), track(13, false), R + 3, false},
      {"nothing sent", std::nullopt, track(10, true), R, false},
      {"nothing polled", track(10, true), std::nullopt, R, false},
      {"1.9 s off", track(10, true), track(15.5, true), R + 5, true},
      {"2 s off", track(10, true), track(17, true), R + 5, false},
      {"7.1 s off", track(10, true), track(17.1, true), R + 5, false},
      {"paused stays", track(10, false), track(10, false), R + 500, true},
      {"other title", track(10, true), track(10, true, "C"), R, false},
      {"same title composed differently", track(10, true, "Caf\u00e9"), track(10, true, "Cafe\u0301"), R, true},
  };
  for (const auto& c : cases) EXPECT_EQ(trackInStep(c.sent, R, c.polled, c.polledAt), c.inStep) << c.name;
  auto withApp = track(10, true);
  withApp.app = "Spotify";
  EXPECT_TRUE(trackInStep(track(10, true), R, withApp, R));  // the player is not compared
}

TEST(NowPlayingRules, PlayersAndCommands) {
  auto music = track(1, false), spotify = track(2, true, "S");
  EXPECT_EQ(chooseNowPlaying({music, spotify}), spotify);
  EXPECT_EQ(chooseNowPlaying({track(1, false), track(2, false, "S")}), track(1, false));
  EXPECT_EQ(chooseNowPlaying({track(1, true), track(2, true, "S")}), track(1, true));
  EXPECT_EQ(chooseNowPlaying({std::nullopt, spotify}), spotify);
  EXPECT_EQ(chooseNowPlaying({std::nullopt, std::nullopt}), std::nullopt);

  EXPECT_EQ(playerNameForBus("org.mpris.MediaPlayer2.spotify"), "Spotify");
  EXPECT_EQ(playerNameForBus("org.mpris.MediaPlayer2.vlc"), "Music");
  EXPECT_EQ(playerNameForBus("org.mpris.MediaPlayer2.spotifyd"), "Music");
  EXPECT_TRUE(isPlayerName("Spotify"));
  EXPECT_FALSE(isPlayerName("music"));

  const std::pair<const char*, std::optional<std::string>> verbs[] = {{"playpause", "playpause"},
                                                                      {"previous", "previous track"},
                                                                      {"next", "next track"},
                                                                      {"quit", std::nullopt},
                                                                      {"", std::nullopt}};
  for (const auto& [command, verb] : verbs) EXPECT_EQ(playerCommandVerb(command), verb) << command;
  EXPECT_EQ(mprisMethod("next"), "Next");
  EXPECT_EQ(mprisMethod("seek"), std::nullopt);

  const std::pair<const char*, double> numbers[] = {
      {"12,5", 12.5}, {"12.5", 12.5}, {"215000", 215000}, {"abc", 0},  {" 3", 0},        {"3 ", 0},
      {"", 0},        {"inf", 0},     {"nan", 0},         {"0x10", 0}, {"-1.5e2", -150}, {"1e999", 0}};
  for (const auto& [text, value] : numbers) EXPECT_EQ(playerNumber(text), value) << text;
}

TEST(NowPlayingRules, ArtworkAddresses) {
  const std::pair<const char*, bool> cases[] = {
      {"https://i.scdn.co/image/abc", true},       {"https://i.scdn.co", true},
      {"http://i.scdn.co/image/abc", false},       {"HTTPS://i.scdn.co/image/abc", false},
      {"https://i.scdn.co.evil.com/x", false},     {"https://evil.com/i.scdn.co", false},
      {"https://evil.com?i.scdn.co", false},       {"file:///etc/hosts", false},
      {"https://i.scdn.co:8443/image/abc", false}, {"https://i.scdn.co:/image/abc", false},
      {"https://user@i.scdn.co/image/abc", false}, {"https://user:pw@i.scdn.co/x", false},
      {"https://i.scdn.co/image/a b", false},      {"https://i.scdn.co/image/\n", false},
      {"https://I.SCDN.CO/image/abc", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(allowedArtworkURL(url).has_value(), allowed) << url;
}

TEST(NowPlayingRules, ArtworkEncoding) {
  auto large = artworkBase64(png(1000, 1000));
  ASSERT_TRUE(large);
  EXPECT_LE(large->size(), artworkTextLimit);
  QImage image = decoded(*large);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 300);
  EXPECT_EQ(image.height(), 300);

  QImage wide = decoded(artworkBase64(png(900, 300)).value());
  EXPECT_EQ(wide.size(), QSize(300, 100));
  QImage small = decoded(artworkBase64(png(50, 40)).value());  // never enlarged
  EXPECT_EQ(small.size(), QSize(50, 40));

  EXPECT_EQ(artworkBase64("not an image"), std::nullopt);
  EXPECT_EQ(artworkBase64(""), std::nullopt);

  std::string body = png(100, 100);
  EXPECT_TRUE(artworkFromDownload(200, body));
  EXPECT_EQ(artworkFromDownload(304, body), std::nullopt);
  EXPECT_EQ(artworkFromDownload(200, std::nullopt), std::nullopt);
  std::string oversized = body + std::string(artworkDownloadLimit + 1 - body.size(), '\0');
  EXPECT_EQ(artworkFromDownload(200, oversized), std::nullopt);
  std::string atLimit = body + std::string(artworkDownloadLimit - body.size(), '\0');
  EXPECT_TRUE(artworkFromDownload(200, atLimit));  // trailing bytes after the image are ignored
}
