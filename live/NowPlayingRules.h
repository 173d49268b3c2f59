#pragma once
// The rules of the now-playing widget that need no player: which player's track is
// shown, whether a polled track merely continues the one already sent, the player
// command words, and which artwork may be fetched and how it is sized. The players' own
// names, buses and methods are the backend's (platform/MediaPlayers.h,
// platform/linux/MprisPlayers.h); the artwork is decoded by services/NowPlayingReader.h.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/LiveState.h"

namespace kestrune {

// The track to show from the players' answers, in player order: the first playing one
// wins; otherwise the first answer, not playing; nothing when no player answered.
std::optional<Track> chooseNowPlaying(const std::vector<std::optional<Track>>& answers);

// True when the polled track is the sent one, at the position the iPad already shows:
// same title, artist, duration and play state, and the polled position less than 2 s
// from the sent position advanced by the time since (only while it was playing).
bool trackInStep(const std::optional<Track>& sent, double sentAt, const std::optional<Track>& polled, double polledAt);

// A number as a player writes it ("12,5" is 12.5); 0 when it does not read.
double playerNumber(std::string_view text);

// The command word for a press of the widget: "playpause", "previous track",
// "next track"; nothing for any other command.
std::optional<std::string> playerCommandVerb(std::string_view command);

// The host artwork is downloaded from: the music service's image server.
inline constexpr std::string_view artworkHost = "i.scdn.co";
inline constexpr double artworkTimeout = 6;
inline constexpr std::size_t artworkDownloadLimit = 2'000'000;
inline constexpr std::size_t artworkTextLimit = 98'304;
inline constexpr int artworkPixels = 300;

// The address itself when it is https on the image host, with no user and no port;
// nothing otherwise. No other address is ever fetched.
std::optional<std::string> allowedArtworkURL(std::string_view text, std::string_view host = artworkHost);

// A finished download counts as artwork only as a 200 reply with a body of at most
// 2,000,000 bytes; its bytes are then decoded by services/NowPlayingReader.h.
bool artworkDownloadAccepted(int status, const std::optional<std::string>& body);

}  // namespace kestrune
