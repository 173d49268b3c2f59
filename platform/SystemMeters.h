#pragma once
// The machine's meters for the stats widget: processor counters, memory, battery and
// disk. Each reading asks once and gives a value, or nothing when the system gives
// nothing usable; the live feeds decide how often each runs and smooth the results.
// On Linux /proc, /sys and statvfs (platform/linux/ProcSystemMeters.h).
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrune::platform {

// Processor tick counters in the order user, system, idle, nice (idle at index 2),
// kept as wrapping 32-bit values.
using CpuTicks = std::vector<std::uint32_t>;

struct BatteryState {
  double level = 0;  // at most 1
  bool charging = false;
  bool operator==(const BatteryState&) const = default;
};

class SystemMeters {
 public:
  virtual ~SystemMeters() = default;
  // The processor's counters now.
  virtual std::optional<CpuTicks> cpuTicks() const = 0;
  // The used share of the memory, 0…1.
  virtual std::optional<double> memoryUsed() const = 0;
  // The machine's own battery; nothing on a machine without one.
  virtual std::optional<BatteryState> battery() const = 0;
  // The used share of the disk the widget shows, 0…1.
  virtual std::optional<double> diskUsed() const = 0;
};

}  // namespace kestrune::platform
