#pragma once
// Music players: what they play and commands to them. On Linux the MPRIS 2 players on the
// session bus; the one on "org.mpris.MediaPlayer2.spotify" is "Spotify", every other one
// "Music" (platform/linux/MprisPlayers.h).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/LiveState.h"
#include "platform/Subscribers.h"

namespace kestrune::platform {

// The two player names the iPad knows; every backend answers under one of them.
inline constexpr const char* musicPlayerName = "Music";
inline constexpr const char* spotifyPlayerName = "Spotify";
inline bool isPlayerName(std::string_view name) { return name == musicPlayerName || name == spotifyPlayerName; }

struct PlayerTrack {
  std::string player;  // "Music" or "Spotify"
  Track track;         // app = player, duration and position in seconds
  std::optional<std::string> trackId;
  std::optional<std::string> artUrl;  // mpris:artUrl as given
};

class MediaPlayers {
 public:
  virtual ~MediaPlayers() = default;
  // The player names that run now, in bus order ("Music", "Spotify").
  virtual std::vector<std::string> runningPlayers() const = 0;
  // Each running player's answer, in the order of runningPlayers; a stopped player
  // answers nothing. May block briefly: called on the now-playing queue.
  virtual std::vector<std::optional<PlayerTrack>> readPlayers() = 0;
  // "playpause", "previous" or "next"; nothing for another command or a player that
  // does not run. Returns at once.
  virtual void sendCommand(const std::string& player, const std::string& command) = 0;
  virtual void seek(const std::string& player, double seconds) = 0;
  // Pauses every player and returns when they were told.
  virtual void pauseAll() = 0;
  // True when a player of that name is installed (a desktop entry or a running one).
  virtual bool isInstalled(const std::string& player) const = 0;

  // A player appeared or left, or one announced a change. Main thread.
  Subscribers<> changed;
};

}  // namespace kestrune::platform
