#pragma once
// Completing a reminder from the iPad: the calendar store saves it on a worker thread
// (the store may block), and the subscribers hear of it on the main thread.
#include <memory>

#include "platform/CalendarStore.h"
#include "server/Neighbours.h"

namespace kestrune::services {

class ReminderCompleter : public ReminderService {
 public:
  // The store outlives every completion still running.
  explicit ReminderCompleter(platform::CalendarStore& store) : store_(store) {}
  ~ReminderCompleter() override { *alive_ = false; }

  void completeReminder(const std::string& id) override;

 private:
  platform::CalendarStore& store_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrune::services
