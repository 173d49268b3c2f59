#pragma once
// Reading the track now playing from the players, and the artwork a player points at
// (a file, or downloaded bytes) decoded and shrunk for the iPad. All may block: they
// run on the now-playing queue, never on the main thread.
#include <optional>
#include <string>
#include <string_view>

#include "model/LiveState.h"
#include "platform/MediaPlayers.h"

namespace kestrune::services {

// The track to show and where its artwork is, as the chosen player gave them.
struct PolledTrack {
  std::optional<Track> track;
  std::optional<std::string> artUrl;
};

// Asks every running player and keeps the first playing one, else the first paused one.
// The track always names its player in `app`.
PolledTrack readNowPlaying(platform::MediaPlayers& players);

// The artwork to send: the image scaled to at most 300 pixels on its longer side,
// written as JPEG of quality 0.7, in base64 without line breaks; nothing when the bytes
// are no image or the text would exceed 98,304 characters.
std::optional<std::string> artworkBase64(std::string_view imageBytes);

// The artwork from a finished download: only a 200 reply with a body of at most
// 2,000,000 bytes counts.
std::optional<std::string> artworkFromDownload(int status, const std::optional<std::string>& body);

// The artwork of a "file://" address: the file must be a regular file of at most
// 2,000,000 bytes that holds an image; nothing otherwise.
std::optional<std::string> artworkFromFile(const std::string& fileUrl);

// True for an address artworkFromFile reads.
bool isFileUrl(const std::string& url);

}  // namespace kestrune::services
