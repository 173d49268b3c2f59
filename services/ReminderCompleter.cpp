#include "services/ReminderCompleter.h"

#include "model/Log.h"
#include "platform/CalendarStore.h"
#include "server/Background.h"

namespace kestrune {

void ReminderCompleter::completeReminder(const std::string& id) {
  std::weak_ptr<bool> alive = alive_;
  runInBackground<std::optional<std::string>>([&store = store_, id] { return store.completeTodo(id); },
                                              [this, alive](std::optional<std::string> error) {
                                                auto live = alive.lock();
                                                if (!live || !*live) return;
                                                // The store's text may quote the reminder: not logged.
                                                if (error) logLine("a reminder could not be completed");
                                                completed.notify();
                                              });
}

}  // namespace kestrune
