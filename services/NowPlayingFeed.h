#pragma once
// The track now playing and its artwork. The players are read on the feed's own queue
// ("kestrune.nowplaying"), at most every 1.9 s: at a refresh when the interval is over,
// or as soon as it allows after a player announced a change. A polled track that merely
// continues the one shown is not sent again. The artwork of the shown track is read once:
// from a file the player names, or downloaded from the image host only, and shrunk on
// the queue.
#include <QElapsedTimer>
#include <QTimer>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "actions/SerialQueue.h"
#include "model/LiveState.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/MediaPlayers.h"
#include "platform/Subscribers.h"

namespace kestrune::services {

class NowPlayingFeed {
 public:
  static constexpr double interval = 1.9;

  // Everything outlives the feed. Main thread. The artwork is downloaded only from
  // `artworkHost`.
  NowPlayingFeed(platform::MediaPlayers& players, platform::HttpClient& http, const platform::Clock& clock,
                 std::string artworkHost);
  // Waits for a read or an artwork still running on the queue.
  ~NowPlayingFeed();
  NowPlayingFeed(const NowPlayingFeed&) = delete;
  NowPlayingFeed& operator=(const NowPlayingFeed&) = delete;

  // Follows the players' announcements from now on.
  void start();
  // Whether the deck shows the track; unneeded, signals start no read.
  void setNeeded(bool needed) { needed_ = needed; }

  // Fills `track` of `next`: the last poll's answer unless it continues `shown`, else
  // `shown`'s track; starts the next read when the interval is over, and asks the
  // artwork of the track that goes out.
  void read(LiveState& next, const LiveState& shown, double now);

  // A player was just told to do something: the next read comes at the next refresh.
  void forgetTrackRead() { readAt_ = distantPast; }
  // A player read is running (its answer not taken yet).
  bool pollInFlight() const { return reading_; }
  // When a refresh would start the next read, on the time `read` is given; never while
  // one runs (its answer comes with `updated`), the track is not needed or no player
  // runs (a player that comes announces itself).
  double dueAt() const;
  // The last artwork read: the track's key and the image in base64.
  const std::optional<std::pair<std::string, std::string>>& art() const { return art_; }

  // A poll's answer is waiting for the next read, or a read is due. Main thread.
  platform::Subscribers<> updated;
  // The artwork of the track shown arrived: its key and base64. Main thread.
  platform::Subscribers<const std::string&, const std::string&> artChanged;

 private:
  static constexpr double distantPast = -std::numeric_limits<double>::infinity();

  void takePolled(std::optional<Track> track, std::optional<std::string> artUrl);
  // A player announced a change: the next read comes as soon as the interval allows.
  void playerSignalled();
  void scheduleRead();
  void askArtwork(const Track& track);
  void artArrived(const std::string& key, std::optional<std::string> b64);

  platform::MediaPlayers& players_;
  platform::HttpClient& http_;
  const platform::Clock& clock_;
  std::string artworkHost_;
  bool needed_ = true;
  platform::Subscription following_;
  double readAt_ = distantPast, sentAt_ = distantPast;
  bool reading_ = false;
  // A player signalled since the last read started; timer_ brings that read on, paced
  // by the time since the last read started (real time, whatever the clock).
  bool wanted_ = false;
  QTimer timer_;
  QElapsedTimer readStarted_;
  struct Polled {
    std::optional<Track> track;
    std::optional<std::string> artUrl;
    double at = 0;
  };
  std::optional<Polled> polled_;
  // The artwork address of the track now shown.
  std::optional<std::string> artUrl_;
  std::optional<std::string> artAsked_;
  std::optional<std::pair<std::string, std::string>> art_;
  // Results that come back after the feed is gone find this false.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Every player read and artwork read runs here, one at a time; joined when the feed
  // goes, before the players and the feed's members.
  actions::SerialQueue queue_{"kestrune.nowplaying"};
};

}  // namespace kestrune::services
