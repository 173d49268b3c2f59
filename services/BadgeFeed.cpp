#include "services/BadgeFeed.h"

#include "services/LauncherBadges.h"

namespace kestrune::services {

BadgeFeed::~BadgeFeed() {}

void BadgeFeed::start() {
  if (following_) return;
  // Launcher badges are announced, not polled: the new count counts at once.
  following_ = badges_.changed.subscribe([this] {
    readAt_ = distantPast;
    updated.notify();
  });
}

void BadgeFeed::read(LiveState& next, const LiveState& shown, double now, const std::set<std::string>& wanted) {
  if (wanted.empty()) return;
  if (now - readAt_ < interval) {
    next.badges = shown.badges;
    return;
  }
  readAt_ = now;
  next.badges = launcherBadges(badges_.counts(), wanted);
}

}  // namespace kestrune::services
