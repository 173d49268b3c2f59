#pragma once
// What the now-playing tests hand the player fakes: a playing track and cover art bytes.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <optional>
#include <string>

#include "platform/MediaPlayers.h"

namespace kestrune::testing {

// A track of "Band", 200 s long, playing in Music at the position, with its art address.
inline platform::PlayerTrack playing(const std::string& title, double position, std::optional<std::string> art) {
  platform::PlayerTrack p;
  p.player = "Music";
  p.track.title = title;
  p.track.artist = "Band";
  p.track.position = position;
  p.track.duration = 200;
  p.track.playing = true;
  p.track.app = "Music";
  p.artUrl = std::move(art);
  return p;
}

// A square PNG picture of that side, in pixels.
inline std::string pngBytes(int side) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

}  // namespace kestrune::testing
