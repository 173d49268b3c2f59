/*
 * Collects check groups and clean-ups in two process-wide lists, then runs the groups by number
 * and the clean-ups after them. Registration only appends, so sorting waits until a run or a
 * listing asks for it. A failed check traps on the spot, so the clean-ups run only once every
 * group has passed.
 */
#include "selfcheck/SelfCheck.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <vector>

namespace kestrune::selfcheck {
namespace {
struct Group {
  int number;
  const char* name;
  GroupFn fn;
};
// Built on first call, so a static initializer in another file can register before this file's own
// statics are set up.
std::vector<Group>& groups() {
  static std::vector<Group> all;
  return all;
}
std::vector<std::function<void()>>& cleanups() {
  static std::vector<std::function<void()>> all;
  return all;
}
}  // namespace

bool registerGroup(int number, const char* name, GroupFn fn) {
  groups().push_back({number, name, fn});
  return true;
}

void atEnd(std::function<void()> cleanup) { cleanups().push_back(std::move(cleanup)); }

[[noreturn]] void fail() { __builtin_trap(); }

std::filesystem::path makeTempFolder(const std::string& prefix) {
  std::string uuid;
  {
    std::ifstream in("/proc/sys/kernel/random/uuid");
    std::getline(in, uuid);
  }
  // Without the kernel's UUID, 32 random hex digits without dashes take its place.
  if (uuid.empty()) {
    std::random_device rd;
    const char* hex = "0123456789ABCDEF";
    for (int i = 0; i < 32; ++i) uuid.push_back(hex[rd() % 16]);
  }
  std::transform(uuid.begin(), uuid.end(), uuid.begin(), ::toupper);
  auto dir = std::filesystem::temp_directory_path() / (prefix + uuid);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) fail();
  return dir;
}

namespace {

std::vector<Group> inRunOrder() {
  auto list = groups();
  // Stable, so groups sharing a number keep their registration order.
  std::stable_sort(list.begin(), list.end(), [](const Group& a, const Group& b) { return a.number < b.number; });
  return list;
}

}  // namespace

std::vector<int> groupNumbers() {
  std::vector<int> numbers;
  for (const auto& g : inRunOrder()) numbers.push_back(g.number);
  return numbers;
}

void runSelfCheck() {
  const auto list = inRunOrder();
  for (const auto& g : list) {
    try {
      g.fn();
    } catch (...) {
      // An unexpected error from an operation under test ends the run like a failure.
      fail();
    }
  }
  // A clean-up that throws doesn't stop the ones after it.
  for (auto& c : cleanups()) {
    try {
      c();
    } catch (...) {
    }
  }
  cleanups().clear();
}

}  // namespace kestrune::selfcheck
