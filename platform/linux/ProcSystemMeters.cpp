#include "platform/linux/ProcSystemMeters.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "model/TextRules.h"

namespace kestrune::platform {

namespace fs = std::filesystem;

namespace {

// Files under /proc and /sys are small; anything bigger is not what we expect.
constexpr std::uintmax_t procFileLimit = 1 << 20;

std::optional<std::string> readSmall(const fs::path& path) {
  // /proc and /sys files report a size of 0 or 4096 whatever they hold, so they are
  // read as streams rather than by size.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string out;
  char buf[4096];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    out.append(buf, static_cast<size_t>(in.gcount()));
    if (out.size() > procFileLimit) return std::nullopt;
  }
  return out;
}

std::string trimmed(std::string s) {
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

std::optional<std::string> readTrimmed(const fs::path& path) {
  auto text = readSmall(path);
  if (!text) return std::nullopt;
  return trimmed(*text);
}

std::optional<double> readNumber(const fs::path& path) {
  auto text = readTrimmed(path);
  if (!text) return std::nullopt;
  auto v = parseUnsigned(*text);
  if (!v) return std::nullopt;
  return static_cast<double>(*v);
}

}  // namespace

std::optional<CpuTicks> cpuTicks(const fs::path& root) {
  auto text = readSmall(root / "proc/stat");
  if (!text) return std::nullopt;
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    if (name != "cpu") continue;
    // user nice system idle iowait irq softirq steal (later kernels add guest times,
    // which are already counted in user and nice).
    std::vector<std::uint64_t> v;
    std::string field;
    while (v.size() < 8 && fields >> field) {
      auto n = parseUnsigned(field);
      if (!n) return std::nullopt;
      v.push_back(*n);
    }
    if (v.size() < 4) return std::nullopt;
    v.resize(8, 0);
    auto wrap = [](std::uint64_t x) { return static_cast<std::uint32_t>(x); };
    return CpuTicks{wrap(v[0]), wrap(v[2] + v[5] + v[6] + v[7]), wrap(v[3] + v[4]), wrap(v[1])};
  }
  return std::nullopt;
}

std::optional<double> memoryUsed(const fs::path& root) {
  auto text = readSmall(root / "proc/meminfo");
  if (!text) return std::nullopt;
  std::optional<double> total, available;
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string key, value;
    fields >> key >> value;
    auto n = parseUnsigned(value);
    if (!n) continue;
    if (key == "MemTotal:")
      total = static_cast<double>(*n);
    else if (key == "MemAvailable:")
      available = static_cast<double>(*n);
  }
  if (!total || !available || !(*total > 0)) return std::nullopt;
  double used = (*total - *available) / *total;
  if (std::isnan(used)) return 0.0;
  return std::clamp(used, 0.0, 1.0);
}

std::optional<BatteryState> batteryState(const fs::path& root) {
  fs::path folder = root / "sys/class/power_supply";
  std::error_code ec;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  for (const auto& dir : entries) {
    if (readTrimmed(dir / "type") != "Battery") continue;
    // A mouse or a headset reports its battery here too, marked as a device's own.
    if (readTrimmed(dir / "scope") == "Device") continue;
    if (readTrimmed(dir / "present") == "0") continue;
    std::optional<double> current = readNumber(dir / "energy_now");
    std::optional<double> maximum = readNumber(dir / "energy_full");
    if (!current || !maximum) {
      current = readNumber(dir / "charge_now");
      maximum = readNumber(dir / "charge_full");
    }
    if (!current || !maximum) {
      current = readNumber(dir / "capacity");
      maximum = 100.0;
    }
    if (!current || !(*maximum > 0)) continue;
    BatteryState state;
    state.level = std::min(*current / *maximum, 1.0);
    state.charging = readTrimmed(dir / "status") == "Charging";
    return state;
  }
  return std::nullopt;
}

std::optional<double> diskUsedFraction(std::optional<double> total, std::optional<double> available) {
  if (!total || !(*total >= 1) || !available) return std::nullopt;
  double used = 1.0 - *available / *total;
  if (std::isnan(used)) return std::nullopt;
  return std::clamp(used, 0.0, 1.0);
}

std::optional<double> diskUsed(const fs::path& path) {
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
  double unit = static_cast<double>(st.f_frsize ? st.f_frsize : st.f_bsize);
  return diskUsedFraction(static_cast<double>(st.f_blocks) * unit, static_cast<double>(st.f_bavail) * unit);
}

ProcSystemMeters::ProcSystemMeters(fs::path root, fs::path diskPath)
    : root_(std::move(root)), diskPath_(std::move(diskPath)) {}

fs::path ProcSystemMeters::root() const {
  std::lock_guard lock(m_);
  return root_;
}

std::optional<CpuTicks> ProcSystemMeters::cpuTicks() const { return platform::cpuTicks(root()); }

std::optional<double> ProcSystemMeters::memoryUsed() const { return platform::memoryUsed(root()); }

std::optional<BatteryState> ProcSystemMeters::battery() const { return batteryState(root()); }

std::optional<double> ProcSystemMeters::diskUsed() const {
  fs::path path;
  {
    std::lock_guard lock(m_);
    path = diskPath_;
  }
  return platform::diskUsed(path);
}

void ProcSystemMeters::setRoot(fs::path root) {
  std::lock_guard lock(m_);
  root_ = std::move(root);
}

void ProcSystemMeters::setDiskPath(fs::path path) {
  std::lock_guard lock(m_);
  diskPath_ = std::move(path);
}

}  // namespace kestrune::platform
