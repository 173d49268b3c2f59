#include "services/NowPlayingFeed.h"

#include <algorithm>
#include <limits>

#include "live/NowPlayingRules.h"
#include "platform/MainThread.h"
#include "services/NowPlayingReader.h"

namespace kestrune::services {

namespace {

constexpr qint64 intervalMs = 1900;

}  // namespace

NowPlayingFeed::NowPlayingFeed(platform::MediaPlayers& players, platform::HttpClient& http,
                               const platform::Clock& clock, std::string artworkHost)
    : players_(players), http_(http), clock_(clock), artworkHost_(std::move(artworkHost)) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // The interval since the last read is over: the refresh reads the players now.
    if (wanted_ && !reading_) readAt_ = distantPast;
    updated.notify();
  });
}

NowPlayingFeed::~NowPlayingFeed() { *alive_ = false; }

void NowPlayingFeed::start() {
  if (following_) return;
  // A player came, went or changed its track: read it as soon as the interval allows
  // rather than at the next poll.
  following_ = players_.changed.subscribe([this] { playerSignalled(); });
}

void NowPlayingFeed::read(LiveState& next, const LiveState& shown, double now) {
  if (!needed_) {
    readAt_ = distantPast;
    polled_.reset();
    return;
  }
  if (!polled_) {
    next.track = shown.track;
  } else {
    Polled polled = std::move(*polled_);
    polled_.reset();
    if (trackInStep(shown.track, sentAt_, polled.track, polled.at)) {
      next.track = shown.track;
    } else {
      next.track = polled.track;
      sentAt_ = polled.at;
    }
    // The address that goes with the track shown (a continuing track keeps its own).
    if (next.track && polled.track && trackKey(*next.track) == trackKey(*polled.track)) artUrl_ = polled.artUrl;
  }
  if (!reading_ && now - readAt_ >= interval && players_.runningPlayers().empty()) {
    // With no player running a read finds no track: that answer needs no trip to the
    // queue. A player that comes announces itself and is read then.
    readAt_ = now;
    wanted_ = false;
    if (next.track) {
      next.track.reset();
      sentAt_ = now;
    }
  } else if (!reading_ && now - readAt_ >= interval) {
    reading_ = true;
    readAt_ = now;
    wanted_ = false;
    readStarted_.start();
    std::weak_ptr<bool> alive = alive_;
    auto& players = players_;
    queue_.async([this, alive, &players] {
      auto polled = readNowPlaying(players);
      platform::postToMain([this, alive, polled = std::move(polled)]() mutable {
        if (auto a = alive.lock(); a && *a) takePolled(std::move(polled.track), std::move(polled.artUrl));
      });
    });
  }
  if (next.track) askArtwork(*next.track);
}

double NowPlayingFeed::dueAt() const {
  if (!needed_ || reading_ || players_.runningPlayers().empty()) return std::numeric_limits<double>::infinity();
  return readAt_ + interval;
}

void NowPlayingFeed::takePolled(std::optional<Track> track, std::optional<std::string> artUrl) {
  reading_ = false;
  polled_ = Polled{std::move(track), std::move(artUrl), clock_.monotonic()};
  updated.notify();
  // A signal that came during the read may predate its answer: one more read follows.
  scheduleRead();
}

// Players may signal many times a second (every property change is one): a signal
// brings the next read forward but never closer than the interval to the last one, and
// the signals until then make that one read.
void NowPlayingFeed::playerSignalled() {
  wanted_ = true;
  scheduleRead();
}

void NowPlayingFeed::scheduleRead() {
  if (!needed_) wanted_ = false;
  if (!wanted_ || reading_ || timer_.isActive()) return;
  const qint64 wait = readStarted_.isValid() ? intervalMs - readStarted_.elapsed() : 0;
  timer_.start(static_cast<int>(std::max<qint64>(wait, 0)));
}

void NowPlayingFeed::askArtwork(const Track& track) {
  const std::string key = trackKey(track);
  if (artAsked_ == key) return;
  artAsked_ = key;
  if (!track.app || !artUrl_) return;
  const std::string url = *artUrl_;
  std::weak_ptr<bool> alive = alive_;
  auto deliver = [this, alive, key](std::optional<std::string> b64) {
    platform::postToMain([this, alive, key, b64 = std::move(b64)]() mutable {
      if (auto a = alive.lock(); a && *a) artArrived(key, std::move(b64));
    });
  };
  if (isFileUrl(url)) {
    queue_.async([url, deliver] { deliver(artworkFromFile(url)); });
    return;
  }
  auto allowed = allowedArtworkURL(url, artworkHost_);
  if (!allowed) return;
  platform::HttpRequest request;
  request.url = *allowed;
  request.timeoutSeconds = artworkTimeout;
  request.maxBodyBytes = artworkDownloadLimit;
  request.followRedirects = false;
  http_.send(request, [this, alive, deliver](const platform::HttpReply& reply) {
    if (auto a = alive.lock(); !a || !*a) return;
    if (reply.error) return;
    // Shrinking the image is work for the queue, not for the main thread.
    queue_.async([status = reply.status, body = reply.body, deliver] { deliver(artworkFromDownload(status, body)); });
  });
}

void NowPlayingFeed::artArrived(const std::string& key, std::optional<std::string> b64) {
  if (artAsked_ != key || !b64) return;
  art_ = std::make_pair(key, *b64);
  artChanged.notify(key, *b64);
}

}  // namespace kestrune::services
