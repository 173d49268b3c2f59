#pragma once
// Calendars and task lists of Evolution Data Server (the store of GNOME Calendar,
// Evolution and GNOME Online Accounts) through libecal. Every enabled calendar and task
// list is read; repeating events are expanded into their occurrences. Reads block on
// D-Bus and are made off the main thread; `changed` comes from views that the store
// keeps open on the main thread, so it needs the GLib main loop there (Qt's default
// event dispatcher on Linux). Nothing is started before the first read: a program that
// never reads a calendar starts no calendar service.
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/CalendarStore.h"

namespace kestrune::platform {

class EdsCalendarStore : public CalendarStore {
 public:
  // Main thread; reaches nothing yet.
  EdsCalendarStore();
  ~EdsCalendarStore() override;
  EdsCalendarStore(const EdsCalendarStore&) = delete;
  EdsCalendarStore& operator=(const EdsCalendarStore&) = delete;

  // The first read of any kind reaches the registry of calendars (and blocks while it
  // does) and has the change views opened on the main thread; `changed` tells of
  // changes from then on.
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
  // Opens the change views at the first read, on the main thread.
  void watchFromFirstUse() const;

  std::unique_ptr<Registry> registry_;    // the readers' connection, made on first use
  mutable std::unique_ptr<Watch> watch_;  // the change views, on the main thread
  mutable std::atomic<bool> watchAsked_{false};
  Subscribers<>* changes_ = &changed;  // what the views tell, also when a const read opened them
  // A watch asked for from a worker finds this false when the store has gone meanwhile.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrune::platform
