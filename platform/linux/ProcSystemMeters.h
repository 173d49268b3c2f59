#pragma once
// The meters of a Linux machine from /proc, /sys and statvfs. The readers take the root
// of the file tree they read ("/" in use, a fixture folder in tests), so that /proc and
// /sys can be stood in for.
#include <filesystem>
#include <mutex>

#include "platform/SystemMeters.h"

namespace kestrune::platform {

// The aggregate "cpu" line of <root>/proc/stat: user, system (with irq, softirq and
// steal), idle (with iowait), nice.
std::optional<CpuTicks> cpuTicks(const std::filesystem::path& root = "/");

// (MemTotal − MemAvailable) / MemTotal from <root>/proc/meminfo, clamped to 0…1.
std::optional<double> memoryUsed(const std::filesystem::path& root = "/");

// The first system battery under <root>/sys/class/power_supply (entries in name order,
// of type "Battery", not a peripheral's): its charge over its full charge and whether
// it is charging. Nothing on a machine without a battery.
std::optional<BatteryState> batteryState(const std::filesystem::path& root = "/");

// The used share of the file system holding `path`, clamped to 0…1; nothing when it
// cannot be read or reports no capacity.
std::optional<double> diskUsed(const std::filesystem::path& path = "/");
// The same rule on given capacities (bytes).
std::optional<double> diskUsedFraction(std::optional<double> total, std::optional<double> available);

class ProcSystemMeters : public SystemMeters {
 public:
  // The tree that stands for "/" and the path whose file system the disk widget shows.
  explicit ProcSystemMeters(std::filesystem::path root = "/", std::filesystem::path diskPath = "/");
  ~ProcSystemMeters() override;
  ProcSystemMeters(const ProcSystemMeters&) = delete;
  ProcSystemMeters& operator=(const ProcSystemMeters&) = delete;

  std::optional<CpuTicks> cpuTicks() const override;
  std::optional<double> memoryUsed() const override;
  std::optional<BatteryState> battery() const override;
  std::optional<double> diskUsed() const override;

  // Points the readers elsewhere; any thread.
  void setRoot(std::filesystem::path root);
  void setDiskPath(std::filesystem::path path);

 private:
  struct KeptFile {
    int fd = -1;
  };
  std::filesystem::path root() const;
  std::optional<std::string> readKept(KeptFile& file, const char* name) const;

  mutable std::mutex m_;
  mutable KeptFile stat_, meminfo_;
  std::filesystem::path root_;
  std::filesystem::path diskPath_;
};

}  // namespace kestrune::platform
