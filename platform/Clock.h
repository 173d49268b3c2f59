#pragma once
// Time sources. `now` is wall-clock seconds since 1970; `monotonic` keeps counting
// through suspend (CLOCK_BOOTTIME) and serves deadlines and expiries.
namespace kestrune::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
  virtual double monotonic() const = 0;
};

class SystemClock : public Clock {
 public:
  double now() const override;
  double monotonic() const override;
  static SystemClock& shared();
};

}  // namespace kestrune::platform
