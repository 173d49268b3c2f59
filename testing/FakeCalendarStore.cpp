/*
 * Serves copies of its lists under the mutex, so a caller's result stays as it was when a setter
 * replaces the list. The setters store and announce nothing.
 */
#include "testing/FakeCalendarStore.h"

#include <algorithm>

namespace kestrune::platform {

CalendarAccess FakeCalendarStore::access() const {
  std::lock_guard lock(mutex_);
  return access_;
}

std::vector<CalendarEvent> FakeCalendarStore::events(double from, double to) {
  std::lock_guard lock(mutex_);
  std::vector<CalendarEvent> out;
  // Overlap with open ends: for 10 to 20, an event from 5 to 11 is in, while 5 to 10 and 20 to 25
  // only touch the range and are out.
  for (const auto& e : events_)
    if (e.end > from && e.start < to) out.push_back(e);
  return out;
}

std::vector<ReminderFacts> FakeCalendarStore::openTodos() {
  std::lock_guard lock(mutex_);
  return todos_;
}

std::optional<std::string> FakeCalendarStore::completeTodo(const std::string& id) {
  reportCall(sink_, "CalendarStore.completeTodo", nlohmann::json::array({id}));
  std::lock_guard lock(mutex_);
  // The error is checked first, so a failed completion keeps the to-do open; an unknown id removes
  // nothing and still succeeds.
  if (completeError_) return completeError_;
  std::erase_if(todos_, [&](const ReminderFacts& r) { return r.id == id; });
  return std::nullopt;
}

void FakeCalendarStore::setAccess(CalendarAccess access) {
  std::lock_guard lock(mutex_);
  access_ = access;
}

void FakeCalendarStore::setEvents(std::vector<CalendarEvent> events) {
  std::lock_guard lock(mutex_);
  events_ = std::move(events);
}

void FakeCalendarStore::setTodos(std::vector<ReminderFacts> todos) {
  std::lock_guard lock(mutex_);
  todos_ = std::move(todos);
}

void FakeCalendarStore::setCompleteError(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  completeError_ = std::move(error);
}

}  // namespace kestrune::platform
