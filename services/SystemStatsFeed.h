#pragma once
// The processor and memory of the stats widget, read at most every 2.9 s. Between reads,
// and for changes smaller than the jitter, the values already shown stay, so that a
// refresh that finds nothing new changes nothing.
#include <limits>
#include <optional>

#include "live/SystemStats.h"
#include "model/LiveState.h"
#include "platform/SystemMeters.h"

namespace kestrune::services {

class SystemStatsFeed {
 public:
  static constexpr double interval = 2.9;

  // The meters outlive the feed.
  explicit SystemStatsFeed(const platform::SystemMeters& meters) : meters_(meters) {}

  // Fills `cpu` and `mem` of `next`: afresh when the interval is over, else as `shown`.
  // The first read only keeps the processor counters, the load needs two. Unneeded,
  // nothing is read and the next read starts afresh.
  void read(LiveState& next, const LiveState& shown, double now, bool needed);
  // The meters read another machine now: its counters make no load with the old ones.
  void restart();
  // When the next read is due, on the time `read` is given.
  double dueAt() const { return readAt_ + interval; }

 private:
  static constexpr double distantPast = -std::numeric_limits<double>::infinity();

  const platform::SystemMeters& meters_;
  double readAt_ = distantPast;
  std::optional<CpuTicks> lastTicks_;
};

}  // namespace kestrune::services
