/*
 * Reads the kernel's clocks as seconds: 2 s and 500,000,000 ns give 2.5.
 */
#include <time.h>

#include "platform/Clock.h"

namespace kestrune::platform {

static double readClock(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double SystemClock::now() const { return readClock(CLOCK_REALTIME); }
// CLOCK_BOOTTIME also counts time spent suspended; CLOCK_MONOTONIC does not.
double SystemClock::monotonic() const { return readClock(CLOCK_BOOTTIME); }
double SystemClock::awake() const { return readClock(CLOCK_MONOTONIC); }

SystemClock& SystemClock::shared() {
  static SystemClock clock;
  return clock;
}

}  // namespace kestrune::platform
