#pragma once
// Completing a reminder from the iPad: the calendar store saves it on a worker thread
// (the store may block), and the subscribers hear of it on the main thread.
#include <memory>

#include "actions/SerialQueue.h"
#include "platform/CalendarStore.h"
#include "services/Interfaces.h"

namespace kestrune::services {

class ReminderCompleter : public ReminderService {
 public:
  // The store outlives the completer, which waits for a completion still running.
  explicit ReminderCompleter(platform::CalendarStore& store) : store_(store) {}
  ~ReminderCompleter() override { *alive_ = false; }

  void completeReminder(const std::string& id) override;

 private:
  platform::CalendarStore& store_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  actions::SerialQueue queue_{"kestrune.reminders"};
};

}  // namespace kestrune::services
