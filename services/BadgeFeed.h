#pragma once
// The launcher badges of the badge widgets: the counts of the wanted kinds, read at most
// every 2.9 s while polled; an announced change is read at once.
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "model/LiveState.h"
#include "platform/BadgeWatcher.h"
#include "platform/Subscribers.h"

namespace kestrune::services {

class BadgeFeed {
 public:
  static constexpr double interval = 2.9;

  // The watcher outlives the feed.
  explicit BadgeFeed(platform::BadgeWatcher& badges) : badges_(badges) {}
  ~BadgeFeed();
  BadgeFeed(const BadgeFeed&) = delete;
  BadgeFeed& operator=(const BadgeFeed&) = delete;

  // Follows the announced counts from now on.
  void start();

  // Fills `badges` of `next` with the counts of the wanted kinds: afresh when the
  // interval is over or a count was announced since, else as `shown`. Nothing is read
  // when no kind is wanted.
  void read(LiveState& next, const LiveState& shown, double now, const std::set<std::string>& wanted);

  // A count was announced: the next read takes it. Main thread.
  platform::Subscribers<> updated;

 private:
  static constexpr double distantPast = -std::numeric_limits<double>::infinity();

  platform::BadgeWatcher& badges_;
  double readAt_ = distantPast;
  platform::Subscription following_;
};

}  // namespace kestrune::services
