#pragma once
// Small readers of the machine's state for the stats and badge widgets. Each asks once
// and gives a value, or nothing when the system gives nothing usable; the live state
// decides how often each runs and smooths the results.
//
// The Linux readers take the root of the file tree they read ("/" in use, a fixture
// folder in tests), so that /proc and /sys can be stood in for.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrune {

// Processor tick counters in the order user, system, idle, nice (idle at index 2),
// kept as wrapping 32-bit values.
using CpuTicks = std::vector<std::uint32_t>;

// Element-wise wrapping difference new − old over the shorter of the two lists.
std::vector<double> cpuTickDeltas(const CpuTicks& newer, const CpuTicks& older);

// The busy share between two readings: (sum − idle delta) / sum of the deltas; nothing
// when no tick moved.
std::optional<double> cpuLoad(const CpuTicks& older, const CpuTicks& newer);

// The aggregate "cpu" line of <root>/proc/stat: user, system (with irq, softirq and
// steal), idle (with iowait), nice.
std::optional<CpuTicks> cpuTicks(const std::filesystem::path& root = "/");

// (MemTotal − MemAvailable) / MemTotal from <root>/proc/meminfo, clamped to 0…1.
std::optional<double> memoryUsed(const std::filesystem::path& root = "/");

struct BatteryState {
  double level = 0;  // at most 1
  bool charging = false;
  bool operator==(const BatteryState&) const = default;
};

// The first system battery under <root>/sys/class/power_supply (entries in name order,
// of type "Battery", not a peripheral's): its charge over its full charge and whether
// it is charging. Nothing on a machine without a battery.
std::optional<BatteryState> batteryState(const std::filesystem::path& root = "/");

// The used share of the file system holding `path`, clamped to 0…1; nothing when it
// cannot be read or reports no capacity.
std::optional<double> diskUsed(const std::filesystem::path& path = "/");
// The same rule on given capacities (bytes).
std::optional<double> diskUsedFraction(std::optional<double> total, std::optional<double> available);

// The count a badge label stands for: 0 without a label or for a blank one; the number
// it holds, limited to 0…1,000,000; 1 for a badge without a readable count.
std::int64_t badgeCount(const std::optional<std::string>& label);

}  // namespace kestrune
