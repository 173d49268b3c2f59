#pragma once
// Launcher badge counts as the test sets them; `set` announces the change as the
// desktop's signal would.
#include <algorithm>

#include "platform/BadgeWatcher.h"

namespace kestrune::platform {

class FakeBadgeWatcher : public BadgeWatcher {
 public:
  std::map<std::string, std::int64_t> counts() const override { return counts_; }
  std::vector<std::string> recentSenders() const override { return recent_; }
  // Sets one application's count (0 drops it) and notifies the subscribers; it is the
  // latest sender from now on.
  void set(const std::string& desktopId, std::int64_t count) {
    std::erase(recent_, desktopId);
    recent_.insert(recent_.begin(), desktopId);
    if (count == 0)
      counts_.erase(desktopId);
    else
      counts_[desktopId] = count;
    changed.notify();
  }

 private:
  std::map<std::string, std::int64_t> counts_;
  std::vector<std::string> recent_;
};

}  // namespace kestrune::platform
