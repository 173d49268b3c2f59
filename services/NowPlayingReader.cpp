/*
 * Picks the track to show from the players' answers, and turns artwork bytes into a small base64
 * JPEG. A file address and a finished download each pass their own checks and then meet in
 * artworkBase64, which decodes, shrinks and encodes again. A step that fails gives an empty result
 * instead of an error.
 */
#include "services/NowPlayingReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QUrl>

#include <fstream>
#include <system_error>

#include "live/NowPlayingRules.h"
#include "model/DesktopText.h"

namespace kestrune::services {

PolledTrack readNowPlaying(platform::MediaPlayers& players) {
  auto answers = players.readPlayers();
  std::vector<std::optional<Track>> tracks;
  tracks.reserve(answers.size());
  for (const auto& answer : answers) {
    // A player without an answer, or with a name not accepted, still gets an empty slot: index i
    // must mean the same player in tracks and in answers for the artwork lookup below.
    if (!answer || !platform::isPlayerName(answer->player)) {
      tracks.emplace_back();
      continue;
    }
    Track t = answer->track;
    t.app = answer->player;
    t.title = cutDesktopText(t.title);
    t.artist = cutDesktopText(t.artist);
    tracks.push_back(std::move(t));
  }
  PolledTrack out;
  out.track = chooseNowPlaying(tracks);
  if (!out.track) return out;
  // The chosen track is the first answer equal to it: that player's artwork goes with it.
  for (std::size_t i = 0; i < tracks.size(); ++i)
    if (tracks[i] && *tracks[i] == *out.track) {
      out.artUrl = answers[i]->artUrl;
      break;
    }
  return out;
}

std::optional<std::string> artworkBase64(std::string_view imageBytes) {
  QByteArray data(imageBytes.data(), static_cast<qsizetype>(imageBytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);  // the picture as it is meant to be seen
  // Asked before decoding, so that a large picture can be scaled while it is read: 1200 by 600
  // comes out as 300 by 150. A format that cannot tell its size yet gives an invalid one.
  QSize size = reader.size();
  if (size.isValid() && (size.width() > artworkPixels || size.height() > artworkPixels))
    reader.setScaledSize(size.scaled(artworkPixels, artworkPixels, Qt::KeepAspectRatio));
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  // Catches a picture whose size was unknown before decoding.
  if (image.width() > artworkPixels || image.height() > artworkPixels)
    image = image.scaled(artworkPixels, artworkPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QByteArray jpeg;
  QBuffer out(&jpeg);
  out.open(QIODevice::WriteOnly);
  // JPEG holds no transparency, so the image is made opaque first.
  if (!image.convertToFormat(QImage::Format_RGB32).save(&out, "JPEG", 70)) return std::nullopt;
  QByteArray text = jpeg.toBase64();
  if (static_cast<std::size_t>(text.size()) > artworkTextLimit) return std::nullopt;
  return text.toStdString();
}

std::optional<std::string> artworkFromDownload(int status, const std::optional<std::string>& body) {
  if (!artworkDownloadAccepted(status, body)) return std::nullopt;
  return artworkBase64(*body);
}

bool isFileUrl(const std::string& url) { return url.rfind("file://", 0) == 0; }

std::optional<std::string> artworkFromFile(const std::string& fileUrl) {
  if (!isFileUrl(fileUrl)) return std::nullopt;
  const QUrl url(QString::fromStdString(fileUrl), QUrl::StrictMode);
  if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty()) return std::nullopt;
  const std::filesystem::path path = url.toLocalFile().toStdString();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > artworkDownloadLimit) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The file may grow between the size check and the read: never take more than the cap.
  std::string bytes(artworkDownloadLimit + 1, '\0');
  // A shorter file ends this read in a failed state, but gcount still tells how many bytes came.
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > artworkDownloadLimit) return std::nullopt;
  return artworkBase64(bytes);
}

}  // namespace kestrune::services
