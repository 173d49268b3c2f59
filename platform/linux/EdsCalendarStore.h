#pragma once
// Calendars and task lists of Evolution Data Server (the store of GNOME Calendar,
// Evolution and GNOME Online Accounts) through libecal. Every enabled calendar and task
// list is read; repeating events are expanded into their occurrences. Reads block on
// D-Bus and are made off the main thread; `changed` comes from views that the store
// keeps open on the main thread, so it needs the GLib main loop there (Qt's default
// event dispatcher on Linux).
#include <memory>
#include <mutex>

#include "platform/CalendarStore.h"

namespace kestrune::platform {

class EdsCalendarStore : public CalendarStore {
 public:
  // Starts watching the store for changes (main thread; does not block).
  EdsCalendarStore();
  ~EdsCalendarStore() override;
  EdsCalendarStore(const EdsCalendarStore&) = delete;
  EdsCalendarStore& operator=(const EdsCalendarStore&) = delete;

  // Blocks the first time, while the registry of calendars is reached.
  CalendarAccess access() const override;
  std::vector<CalendarEvent> events(double from, double to) override;
  std::vector<ReminderFacts> openTodos() override;
  std::optional<std::string> completeTodo(const std::string& id) override;

  // The sRGB components of a colour text ("#rgb", "#rrggbb", "#rrrrggggbbbb"); nothing
  // for anything else.
  static std::optional<std::vector<double>> colorComponents(const std::string& text);

  struct Watch;
  struct Registry;

 private:
  std::unique_ptr<Registry> registry_;  // the readers' connection, made on first use
  std::unique_ptr<Watch> watch_;        // the change views, on the main thread
};

}  // namespace kestrune::platform
