#pragma once
// The rules over the machine's meters for the stats and badge widgets: the processor
// load between two readings of its counters, the smoothing of small changes, and the
// count a launcher badge stands for.
// The readings themselves come from the desktop (platform/SystemMeters.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/SystemMeters.h"

namespace kestrune {

using platform::BatteryState;
using platform::CpuTicks;

// Element-wise wrapping difference new − old over the shorter of the two lists.
std::vector<double> cpuTickDeltas(const CpuTicks& newer, const CpuTicks& older);

// The busy share between two readings: (sum − idle delta) / sum of the deltas; nothing
// when no tick moved.
std::optional<double> cpuLoad(const CpuTicks& older, const CpuTicks& newer);

// Readings that move less than this keep the value already shown.
inline constexpr double statsJitter = 0.02;

// The value to show for a new reading: the shown one while the reading moved less than
// the jitter from it, else the reading; nothing without a reading.
std::optional<double> smoothedReading(std::optional<double> shown, std::optional<double> reading);

// The count a badge label stands for: 0 without a label or for a blank one; the number
// it holds, limited to 0…1,000,000; 1 for a badge without a readable count.
std::int64_t badgeCount(const std::optional<std::string>& label);

}  // namespace kestrune
