/*
 * Saves a completed reminder on the worker queue, then posts the outcome to the main thread, where
 * the alive flag is checked before subscribers are told.
 */
#include "services/ReminderCompleter.h"

#include "platform/CalendarStore.h"
#include "platform/Logging.h"
#include "platform/MainThread.h"

namespace kestrune::services {

void ReminderCompleter::completeReminder(const std::string& id) {
  std::weak_ptr<bool> alive = alive_;
  queue_.async([this, &store = store_, alive, id] {
    auto error = store.completeTodo(id);
    platform::postToMain([this, alive, failed = error.has_value()] {
      auto live = alive.lock();
      if (!live || !*live) return;
      // The store's text may quote the reminder: not logged.
      if (failed) logWarning(lcLive(), "a reminder could not be completed");
      // Comes after a failure as well as after a success.
      completed.notify();
    });
  });
}

}  // namespace kestrune::services
