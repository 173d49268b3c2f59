#pragma once
// Calendars and to-do lists in memory. Completing a to-do is reported to the sink and
// takes it off the open list (or fails with the error set). Safe to use from any thread.
#include <mutex>

#include "platform/CalendarStore.h"
#include "testing/CallSink.h"

namespace kestrune::platform {

class FakeCalendarStore : public CalendarStore {
 public:
  explicit FakeCalendarStore(CallSink sink = nullptr) : sink_(std::move(sink)) {}
  CalendarAccess access() const override;
  std::vector<CalendarEvent> events(double from, double to) override;
  std::vector<ReminderFacts> openTodos() override;
  std::optional<std::string> completeTodo(const std::string& id) override;

  void setAccess(CalendarAccess access);
  void setEvents(std::vector<CalendarEvent> events);
  void setTodos(std::vector<ReminderFacts> todos);
  // The error every completion gives from now on (none: they succeed).
  void setCompleteError(std::optional<std::string> error);

 private:
  CallSink sink_;
  mutable std::mutex mutex_;
  CalendarAccess access_ = CalendarAccess::denied;
  std::vector<CalendarEvent> events_;
  std::vector<ReminderFacts> todos_;
  std::optional<std::string> completeError_;
};

}  // namespace kestrune::platform
