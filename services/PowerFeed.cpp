/*
 * Fills the battery and disk readings, from the meters once the interval is over and from the
 * shown state before that.
 */
#include "services/PowerFeed.h"

namespace kestrune::services {

void PowerFeed::read(LiveState& next, const LiveState& shown, double now, bool needed) {
  if (!needed) {
    // The next needed call then reads at once, whatever the time.
    restart();
    return;
  }
  if (now - readAt_ < interval) {
    next.battery = shown.battery;
    next.charging = shown.charging;
    next.disk = shown.disk;
    return;
  }
  readAt_ = now;
  if (auto battery = meters_.battery()) {
    next.battery = smoothedReading(shown.battery, battery->level);
    next.charging = battery->charging;
  }
  next.disk = smoothedReading(shown.disk, meters_.diskUsed());
}

}  // namespace kestrune::services
