/*
 * Carries the last processor counters and the time of the last read from call to call, so that a
 * load comes from two successive reads.
 */
#include "services/SystemStatsFeed.h"

namespace kestrune::services {

void SystemStatsFeed::read(LiveState& next, const LiveState& shown, double now, bool needed) {
  if (!needed) {
    restart();
    return;
  }
  if (now - readAt_ < interval) {
    next.cpu = shown.cpu;
    next.mem = shown.mem;
    return;
  }
  auto ticks = meters_.cpuTicks();
  if (!lastTicks_ || !ticks) {
    next.cpu = shown.cpu;
  } else if (auto load = cpuLoad(*lastTicks_, *ticks)) {
    next.cpu = smoothedReading(shown.cpu, load);
  }
  // Stored even when empty, so a failed reading makes the next one a first again.
  lastTicks_ = ticks;
  next.mem = smoothedReading(shown.mem, meters_.memoryUsed());
  readAt_ = now;
}

void SystemStatsFeed::restart() {
  lastTicks_.reset();
  readAt_ = distantPast;
}

}  // namespace kestrune::services
