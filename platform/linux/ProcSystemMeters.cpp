#include "platform/linux/ProcSystemMeters.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "model/TextRules.h"

namespace kestrune::platform {

namespace fs = std::filesystem;

namespace {

// Files under /proc and /sys are small; anything bigger is not what we expect.
constexpr std::uintmax_t procFileLimit = 1 << 20;

// Reads a whole small file from its start. /proc and /sys files report a size of 0 or
// 4096 whatever they hold, so they are read until a read comes back short: each read
// of a /proc file hands over all it has that fits.
std::optional<std::string> readFrom(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(out.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    out.append(buffer, static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < sizeof buffer) return out;
    if (out.size() > procFileLimit) return std::nullopt;
  }
}

std::optional<std::string> readSmall(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  auto text = readFrom(fd);
  ::close(fd);
  return text;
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

namespace {

constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits the next blank-separated field off the line. A plain scan: this runs for every
// field of every reading, and find_first_of with a set calls memchr once per character.
std::string_view nextField(std::string_view& line) {
  std::size_t start = 0;
  while (start < line.size() && isBlank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !isBlank(line[end])) ++end;
  auto field = line.substr(start, end - start);
  line.remove_prefix(end);
  return field;
}

// Calls `each` with every line of the text until it returns true.
template <typename Each>
void forEachLine(std::string_view text, Each each) {
  while (!text.empty()) {
    const auto end = std::min(text.find('\n'), text.size());
    if (each(text.substr(0, end))) return;
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

std::optional<CpuTicks> cpuTicksIn(std::string_view text) {
  std::optional<CpuTicks> ticks;
  forEachLine(text, [&](std::string_view line) {
    if (nextField(line) != "cpu") return false;
    // user nice system idle iowait irq softirq steal (later kernels add guest times,
    // which are already counted in user and nice).
    std::uint64_t v[8] = {};
    std::size_t count = 0;
    for (auto field = nextField(line); count < 8 && !field.empty(); field = nextField(line)) {
      auto n = parseUnsigned(field);
      if (!n) return true;
      v[count++] = *n;
    }
    if (count < 4) return true;
    auto wrap = [](std::uint64_t x) { return static_cast<std::uint32_t>(x); };
    ticks = CpuTicks{wrap(v[0]), wrap(v[2] + v[5] + v[6] + v[7]), wrap(v[3] + v[4]), wrap(v[1])};
    return true;
  });
  return ticks;
}

std::optional<double> memoryUsedIn(std::string_view text) {
  std::optional<double> total, available;
  forEachLine(text, [&](std::string_view line) {
    const auto key = nextField(line);
    auto n = parseUnsigned(nextField(line));
    if (!n) return false;
    if (key == "MemTotal:")
      total = static_cast<double>(*n);
    else if (key == "MemAvailable:")
      available = static_cast<double>(*n);
    return total && available;
  });
  if (!total || !available || !(*total > 0)) return std::nullopt;
  double used = (*total - *available) / *total;
  if (std::isnan(used)) return 0.0;
  return std::clamp(used, 0.0, 1.0);
}

}  // namespace

std::optional<CpuTicks> cpuTicks(const fs::path& root) {
  auto text = readSmall(root / "proc/stat");
  return text ? cpuTicksIn(*text) : std::nullopt;
}

std::optional<double> memoryUsed(const fs::path& root) {
  auto text = readSmall(root / "proc/meminfo");
  return text ? memoryUsedIn(*text) : std::nullopt;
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

ProcSystemMeters::~ProcSystemMeters() {
  for (auto* file : {&stat_, &meminfo_})
    if (file->fd >= 0) ::close(file->fd);
}

// A file of /proc is made anew by every read from its start, so the readings of every
// few seconds keep it open rather than opening it each time. Anything else (a stand-in
// tree) may be replaced between readings and is opened each time.
std::optional<std::string> ProcSystemMeters::readKept(KeptFile& file, const char* name) const {
  std::lock_guard lock(m_);
  if (file.fd < 0) {
    const int fd = ::open((root_ / name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0 || fs.f_type != PROC_SUPER_MAGIC) {
      auto text = readFrom(fd);
      ::close(fd);
      return text;
    }
    file.fd = fd;
  }
  auto text = readFrom(file.fd);
  if (!text) {
    ::close(file.fd);
    file.fd = -1;
  }
  return text;
}

std::optional<CpuTicks> ProcSystemMeters::cpuTicks() const {
  auto text = readKept(stat_, "proc/stat");
  return text ? cpuTicksIn(*text) : std::nullopt;
}

std::optional<double> ProcSystemMeters::memoryUsed() const {
  auto text = readKept(meminfo_, "proc/meminfo");
  return text ? memoryUsedIn(*text) : std::nullopt;
}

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
  for (auto* file : {&stat_, &meminfo_}) {
    if (file->fd >= 0) ::close(file->fd);
    file->fd = -1;
  }
}

void ProcSystemMeters::setDiskPath(fs::path path) {
  std::lock_guard lock(m_);
  diskPath_ = std::move(path);
}

}  // namespace kestrune::platform
