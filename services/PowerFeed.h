#pragma once
// The battery and disk of the stats widget, read at most once a minute. Between reads,
// and for changes smaller than the jitter, the values already shown stay.
#include <limits>

#include "live/SystemStats.h"
#include "model/LiveState.h"
#include "platform/SystemMeters.h"

namespace kestrune::services {

class PowerFeed {
 public:
  static constexpr double interval = 59;

  // The meters outlive the feed.
  explicit PowerFeed(const platform::SystemMeters& meters) : meters_(meters) {}

  // Fills `battery`, `charging` and `disk` of `next`: afresh when the interval is over,
  // else as `shown`. A battery that is gone takes its fields with it.
  void read(LiveState& next, const LiveState& shown, double now, bool needed);
  void restart() { readAt_ = distantPast; }

 private:
  static constexpr double distantPast = -std::numeric_limits<double>::infinity();

  const platform::SystemMeters& meters_;
  double readAt_ = distantPast;
};

}  // namespace kestrune::services
