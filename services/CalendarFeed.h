#pragma once
// The calendar widget's events: the next three of the coming 24 hours from every enabled
// calendar, read again on every change the store reports and once a minute while
// active. The store may block, so reads run on a worker, one at a time; requests made
// during a read make one more read after it, and answers that come after a stop are
// dropped. The owner hears only of a changed list.
// A read takes the events of an hour more than the window: the minute's re-read, which
// only moves the window along, then finds them here and does not ask the store (a
// round of messages with the calendar service each minute) until that hour is used up.
#include <memory>
#include <optional>
#include <vector>

#include "actions/SerialQueue.h"
#include "live/CalendarRules.h"
#include "model/LiveState.h"
#include "platform/CalendarStore.h"
#include "platform/Clock.h"
#include "platform/Subscribers.h"
#include "services/RidingTimer.h"

namespace kestrune::services {

class CalendarFeed {
 public:
  // Main thread only. The store and the clock outlive the feed and any read it started.
  CalendarFeed(platform::CalendarStore& store, const platform::Clock& clock);
  ~CalendarFeed();
  CalendarFeed(const CalendarFeed&) = delete;
  CalendarFeed& operator=(const CalendarFeed&) = delete;

  // Turning it on follows the store and reads at once; turning it off drops the events
  // without telling the owner.
  void setActive(bool active);
  bool active() const { return active_; }
  // Reads the store again (when active).
  void refresh();
  // The minute's re-read: from the events last read while they cover the window, else
  // from the store.
  void moveOn();
  // Whether the store is read again every minute while active (on by default): only
  // while someone looks. Turning it on reads at once.
  void setPolling(bool on);
  // The minute's timer, which may run on the owner's other wake-ups.
  RidingTimer& minute() { return timer_; }

  // The events last chosen; absent while inactive or without access.
  const std::optional<std::vector<EventInfo>>& upcoming() const { return upcoming_; }

  // The chosen events changed. Main thread.
  platform::Subscribers<> updated;

 private:
  // What a read found: the events overlapping [from, to).
  struct Read {
    bool granted = false;
    std::vector<platform::CalendarEvent> events;
    double from = 0, to = 0;
  };
  void answered(std::int64_t seq, Read read, double now);
  // Chooses from `read` the events of the window from `now`.
  void choose(const Read& read, double now);

  platform::CalendarStore& store_;
  const platform::Clock& clock_;
  bool active_ = false;
  bool fetching_ = false;
  bool dirty_ = false;
  std::int64_t seq_ = 0;
  std::optional<std::vector<EventInfo>> upcoming_;
  // The last read, while nothing the store reported has changed it.
  std::optional<Read> read_;
  platform::Subscription following_;
  RidingTimer timer_{std::chrono::milliseconds(static_cast<int>(calendarRefreshSeconds * 1000)), minuteLateness,
                     [this] { moveOn(); }};
  bool polling_ = true;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  actions::SerialQueue queue_{"kestrune.calendar"};
};

}  // namespace kestrune::services
