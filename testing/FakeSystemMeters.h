#pragma once
// Meter readings as the test sets them, with a count of the reads each meter served.
#include "platform/SystemMeters.h"

namespace kestrune::platform {

class FakeSystemMeters : public SystemMeters {
 public:
  std::optional<CpuTicks> cpuTicks() const override {
    ++reads;
    return ticks;
  }
  std::optional<double> memoryUsed() const override {
    ++reads;
    return memory;
  }
  std::optional<BatteryState> battery() const override {
    ++reads;
    return batteryState;
  }
  std::optional<double> diskUsed() const override {
    ++reads;
    return disk;
  }

  std::optional<CpuTicks> ticks;
  std::optional<double> memory;
  std::optional<BatteryState> batteryState;
  std::optional<double> disk;
  mutable int reads = 0;
};

}  // namespace kestrune::platform
