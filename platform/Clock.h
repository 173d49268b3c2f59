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

// A clock that moves only when told to.
class FakeClock : public Clock {
 public:
  explicit FakeClock(double now = 1'700'000'000.0, double monotonic = 1000.0) : now_(now), monotonic_(monotonic) {}
  double now() const override { return now_; }
  double monotonic() const override { return monotonic_; }
  void advance(double seconds) {
    now_ += seconds;
    monotonic_ += seconds;
  }
  void setNow(double seconds) { now_ = seconds; }

 private:
  double now_;
  double monotonic_;
};

}  // namespace kestrune::platform
