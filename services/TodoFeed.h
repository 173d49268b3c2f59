#pragma once
// The to-do widget's items: the open to-dos of every task list (repeating ones neither
// listed nor counted), read again on every change the store reports and once a minute
// while started. Reads run on a worker, one at a time (requests during a read make one
// more read after it); answers of earlier reads and answers after a stop are dropped.
#include <memory>
#include <optional>
#include <vector>

#include "actions/SerialQueue.h"
#include "live/ReminderRules.h"
#include "platform/CalendarStore.h"
#include "platform/Subscribers.h"
#include "services/RidingTimer.h"

namespace kestrune::services {

class TodoFeed {
 public:
  // Main thread only. The store outlives the feed and any read it started.
  explicit TodoFeed(platform::CalendarStore& store);
  ~TodoFeed();
  TodoFeed(const TodoFeed&) = delete;
  TodoFeed& operator=(const TodoFeed&) = delete;

  // Starting follows the store and reads at once; stopping drops the items without
  // telling the owner.
  void setActive(bool active);
  bool active() const { return book_.active(); }
  // Asks for a read, or for one more after the read in flight.
  void fetch();
  // Whether the store is read again every minute while active (on by default): only
  // while someone looks. Turning it on reads at once.
  void setPolling(bool on);
  // The minute's timer, which may run on the owner's other wake-ups.
  RidingTimer& minute() { return timer_; }

  const std::optional<std::vector<TodoItem>>& items() const { return book_.items(); }
  std::int64_t total() const { return book_.total(); }

  // The items or their count changed. Main thread.
  platform::Subscribers<> updated;

 private:
  void answered(std::int64_t seq, bool granted, const std::vector<TodoEntry>& entries);

  platform::CalendarStore& store_;
  ReminderBook book_;
  platform::Subscription following_;
  RidingTimer timer_{std::chrono::minutes(1), minuteLateness, [this] { fetch(); }};
  bool polling_ = true;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  actions::SerialQueue queue_{"kestrune.todos"};
};

}  // namespace kestrune::services
