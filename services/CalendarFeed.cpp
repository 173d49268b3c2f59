#include "services/CalendarFeed.h"

#include "live/CalendarRules.h"
#include "platform/MainThread.h"

namespace kestrune::services {

CalendarFeed::CalendarFeed(platform::CalendarStore& store, const platform::Clock& clock)
    : store_(store), clock_(clock) {
  timer_.setTimerType(Qt::CoarseTimer);
  timer_.setInterval(static_cast<int>(calendarRefreshSeconds * 1000));
  QObject::connect(&timer_, &QTimer::timeout, [this] { refresh(); });
}

CalendarFeed::~CalendarFeed() {
  *alive_ = false;
  following_.reset();
}

void CalendarFeed::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active) {
    following_ = store_.changed.subscribe([this] { refresh(); });
    if (polling_) timer_.start();
    refresh();
    return;
  }
  timer_.stop();
  following_.reset();
  ++seq_;  // a read in flight is dropped when it answers
  upcoming_.reset();
}

void CalendarFeed::setPolling(bool on) {
  if (on == polling_) return;
  polling_ = on;
  if (!active_) return;
  if (!on) return timer_.stop();
  timer_.start();
  refresh();
}

void CalendarFeed::refresh() {
  if (!active_) return;
  if (fetching_) {
    dirty_ = true;
    return;
  }
  fetching_ = true;
  dirty_ = false;
  const std::int64_t seq = ++seq_;
  std::weak_ptr<bool> alive = alive_;
  queue_.async([this, alive, seq, &store = store_, &clock = clock_] {
    const double now = clock.now();
    const bool granted = store.access() == platform::CalendarAccess::granted;
    std::vector<EventInfo> events;
    if (granted)
      for (const auto& e : store.events(now, now + calendarWindowSeconds))
        events.push_back(eventInfo(e.title, e.start, e.end, e.allDay, cgColorHex(e.color)));
    platform::postToMain([this, alive, seq, granted, events = std::move(events), now] {
      if (auto a = alive.lock(); a && *a) answered(seq, granted, events, now);
    });
  });
}

void CalendarFeed::answered(std::int64_t seq, bool granted, const std::vector<EventInfo>& events, double now) {
  fetching_ = false;
  if (seq == seq_ && refreshUpcoming(upcoming_, active_, granted, events, now)) updated.notify();
  if (dirty_) refresh();
}

}  // namespace kestrune::services
