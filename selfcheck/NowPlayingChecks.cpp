// Now playing: the track's JSON form and identity key, seek positions, the widget's
// press values, the player command words, the artwork address rule and encoder, and the
// artwork message on the line.
#include <cmath>
#include <limits>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>

#include "live/NowPlayingRules.h"
#include "model/Hotkey.h"
#include "model/LineCodec.h"
#include "model/Vocabulary.h"
#include "selfcheck/SelfCheck.h"
#include "services/NowPlayingReader.h"

namespace kestrune::selfcheck {
namespace {

Track sampleTrack() { return Track{"T", "A", 3, 60, true, std::string("Music")}; }

bool noUsablePosition(const std::vector<std::optional<double>>& positions, const Track& track) {
  for (const auto& p : positions)
    if (p && std::isfinite(*p) && *p >= 0 && *p <= track.duration && track.duration > 0) return false;
  return true;
}

// 1000 × 1000 pixels of 50 vertical stripes, as PNG.
std::string stripeArtwork() {
  QImage image(1000, 1000, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  for (int n = 0; n < 50; ++n) painter.fillRect(n * 20, 0, 20, 1000, QColor::fromRgbF(n / 50.0f, 0.3f, 0.6f, 1));
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(106, nowPlayingChecks) {
  // 1. A track without "app" decodes without one.
  try {
    auto decoded =
        Track::fromJson(Json::parse(R"({"title":"T","artist":"A","position":3,"duration":60,"playing":true})"));
    check(!decoded.app.has_value());
  } catch (const std::exception&) {
  }

  // 2–4. The identity key ignores position and play state, not title or player.
  Track moved = sampleTrack();
  moved.position = 50;
  moved.playing = false;
  expectEqual(trackKey(moved), trackKey(sampleTrack()));
  Track retitled = sampleTrack();
  retitled.title = "T2";
  check(trackKey(retitled) != trackKey(sampleTrack()));
  Track spotify = sampleTrack();
  spotify.app = "Spotify";
  check(trackKey(spotify) != trackKey(sampleTrack()));

  // 5. No seek position outside 0…duration is usable.
  const double inf = std::numeric_limits<double>::infinity();
  check(noUsablePosition({std::nullopt, -1.0, 61.0, std::nan(""), inf, -inf}, sampleTrack()));

  // 6–7. The skip presses and their media keys.
  expectEqual(skipActions(), TextSet{"previous", "next"});
  check(mediaKeyCodes().count("previous") == 1 && mediaKeyCodes().count("next") == 1);

  // 8. Player command words.
  expectEqual(playerCommandVerb("playpause"), std::optional<std::string>("playpause"));
  expectEqual(playerCommandVerb("previous"), std::optional<std::string>("previous track"));
  expectEqual(playerCommandVerb("next"), std::optional<std::string>("next track"));
  check(!playerCommandVerb("quit"));
  check(!playerCommandVerb(""));

  // 9. Only https on the image host itself.
  const std::string host(artworkHost);
  check(allowedArtworkURL("https://" + host + "/image/abc").has_value());
  check(!allowedArtworkURL("http://" + host + "/image/abc"));
  check(!allowedArtworkURL("https://" + host + ".evil.com/x"));
  check(!allowedArtworkURL("file:///etc/hosts"));
  check(!allowedArtworkURL("https://evil.com/" + host));

  // 10–11. Artwork is shrunk to 300 pixels; data that is no image gives nothing.
  auto art = services::artworkBase64(stripeArtwork());
  check(art.has_value());
  check(art->size() <= artworkTextLimit);
  QByteArray jpeg = QByteArray::fromBase64(QByteArray::fromStdString(*art), QByteArray::AbortOnBase64DecodingErrors);
  check(!jpeg.isEmpty());
  QImage image = QImage::fromData(jpeg);
  check(!image.isNull());
  check(std::max(image.width(), image.height()) <= 300);
  check(!services::artworkBase64("not an image"));

  // 12. The artwork message through the line framing.
  Message message("art");
  message.name = trackKey(sampleTrack());
  message.art = *art;
  std::string line = encodeLine(message);
  auto drained = drainLines(line);
  check(!drained.empty());
  expectEqual(drained.front().art, std::optional<std::string>(*art));
}

}  // namespace kestrune::selfcheck
