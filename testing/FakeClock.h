#pragma once
#include "platform/Clock.h"

namespace kestrune::platform {

// A clock that moves only when told to.
class FakeClock : public Clock {
 public:
  explicit FakeClock(double now = 1'700'000'000.0, double monotonic = 1000.0)
      : now_(now), monotonic_(monotonic), awake_(monotonic) {}
  double now() const override { return now_; }
  double monotonic() const override { return monotonic_; }
  double awake() const override { return awake_; }
  void advance(double seconds) {
    now_ += seconds;
    monotonic_ += seconds;
    awake_ += seconds;
  }
  // The computer sleeps that long: every clock but the awake one moves.
  void sleep(double seconds) {
    now_ += seconds;
    monotonic_ += seconds;
  }
  void setNow(double seconds) { now_ = seconds; }

 private:
  double now_;
  double monotonic_;
  double awake_;
};

}  // namespace kestrune::platform
