#include "live/SystemReaders.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace kestrune {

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

// A whole decimal number that fills the text (no sign, no blanks).
std::optional<std::uint64_t> parseUnsigned(const std::string& s) {
  if (s.empty() || s.size() > 19) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

std::optional<double> readNumber(const fs::path& path) {
  auto text = readTrimmed(path);
  if (!text) return std::nullopt;
  auto v = parseUnsigned(*text);
  if (!v) return std::nullopt;
  return static_cast<double>(*v);
}

}  // namespace

std::vector<double> cpuTickDeltas(const CpuTicks& newer, const CpuTicks& older) {
  std::vector<double> out;
  size_t n = std::min(newer.size(), older.size());
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<double>(static_cast<std::uint32_t>(newer[i] - older[i])));
  return out;
}

std::optional<double> cpuLoad(const CpuTicks& older, const CpuTicks& newer) {
  auto deltas = cpuTickDeltas(newer, older);
  double sum = 0;
  for (double d : deltas) sum += d;
  if (deltas.empty() || !(sum > 0)) return std::nullopt;
  double idle = deltas.size() > 2 ? deltas[2] : 0;
  return (sum - idle) / sum;
}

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

std::int64_t badgeCount(const std::optional<std::string>& label) {
  if (!label) return 0;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(*label);
  std::string digits;
  bool any = false, allAscii = true;
  int32_t start = 0, end = text.length();
  while (start < end && u_isUWhiteSpace(text.char32At(start))) start = text.moveIndex32(start, 1);
  while (end > start) {
    int32_t prev = text.moveIndex32(end, -1);
    if (!u_isUWhiteSpace(text.char32At(prev))) break;
    end = prev;
  }
  if (start >= end) return 0;
  for (int32_t i = start; i < end; i = text.moveIndex32(i, 1)) {
    UChar32 c = text.char32At(i);
    int8_t type = u_charType(c);
    if (type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER) {
      any = true;
      if (c >= '0' && c <= '9')
        digits.push_back(static_cast<char>(c));
      else
        allAscii = false;
    }
  }
  if (!any || !allAscii) return 1;
  auto value = parseUnsigned(digits);
  // A count beyond what a signed 64-bit number holds is no readable count.
  if (!value || *value > static_cast<std::uint64_t>(INT64_MAX)) return 1;
  return static_cast<std::int64_t>(std::min<std::uint64_t>(*value, 1'000'000));
}

}  // namespace kestrune
