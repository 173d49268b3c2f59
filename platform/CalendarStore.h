#pragma once
// The user's calendars and to-do lists. On Linux Evolution Data Server through libecal:
// every enabled calendar and task list. Reads may block: called off the main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Subscribers.h"

namespace kestrune::platform {

// What the store tells of one open reminder.
struct ReminderFacts {
  std::string id;
  std::optional<std::string> title;
  std::optional<double> due;                     // seconds since 1970, when its due date makes a date
  bool dueHasTime = false;                       // the due date holds an hour
  std::optional<std::vector<double>> listColor;  // sRGB components of its list's colour
  std::int64_t priority = 0;
  std::optional<double> created;  // seconds since 1970
  bool repeats = false;
};

enum class CalendarAccess { granted, denied };

struct CalendarEvent {
  std::optional<std::string> title;
  double start = 0;  // seconds since 1970
  double end = 0;
  bool allDay = false;
  std::optional<std::vector<double>> color;  // sRGB components of its calendar's colour
};

// Whether the event overlaps [from, to): one that ends as the range starts is over; one
// without length counts where it starts.
inline bool overlaps(const CalendarEvent& e, double from, double to) {
  return e.start < to && (e.end > from || (e.end <= e.start && e.start >= from));
}

class CalendarStore {
 public:
  virtual ~CalendarStore() = default;
  // Whether the store can be read at all; denied when it is not installed or does not
  // answer (the permission text then says what to install).
  virtual CalendarAccess access() const = 0;
  // Events overlapping [from, to), from every enabled calendar.
  virtual std::vector<CalendarEvent> events(double from, double to) = 0;
  // The open to-dos of every enabled task list.
  virtual std::vector<ReminderFacts> openTodos() = 0;
  // Marks the to-do completed when it is not yet; the error text when saving failed.
  virtual std::optional<std::string> completeTodo(const std::string& id) = 0;

  // The store's content changed. Main thread.
  Subscribers<> changed;
};

}  // namespace kestrune::platform
