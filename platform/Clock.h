#pragma once
// Time sources. `now` is wall-clock seconds since 1970; `monotonic` keeps counting
// through suspend (CLOCK_BOOTTIME) and serves deadlines and expiries; `awake` stops while
// the computer sleeps (CLOCK_MONOTONIC), so the two drift apart by the time slept.
namespace kestrune::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
  virtual double monotonic() const = 0;
  // By default a clock that never sleeps.
  virtual double awake() const { return monotonic(); }
};

class SystemClock : public Clock {
 public:
  double now() const override;
  double monotonic() const override;
  double awake() const override;
  static SystemClock& shared();
};

}  // namespace kestrune::platform
