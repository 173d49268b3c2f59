#pragma once
// Desktop services this build has no backend for yet. Each says plainly that it cannot
// serve, the way the real backend does when its desktop service is missing, so the
// widgets that need it show their "not available" states instead of invented data.
#include <string>

#include "platform/BadgeWatcher.h"
#include "platform/CalendarStore.h"
#include "platform/Clipboard.h"
#include "platform/HttpClient.h"
#include "platform/Location.h"

namespace kestrune::app {

// No calendar store: access is denied, there is nothing to read, completing fails.
class UnavailableCalendarStore : public platform::CalendarStore {
 public:
  platform::CalendarAccess access() const override { return platform::CalendarAccess::denied; }
  std::vector<platform::CalendarEvent> events(double, double) override { return {}; }
  std::vector<platform::ReminderFacts> openTodos() override { return {}; }
  std::optional<std::string> completeTodo(const std::string&) override;
};

// No clipboard access: the content is refused for good and writes go nowhere.
class UnavailableClipboard : public platform::Clipboard {
 public:
  std::int64_t changeCount() const override { return 0; }
  std::vector<std::string> types() const override { return {}; }
  bool accessDenied() const override { return true; }
  std::optional<std::string> plainText() const override { return std::nullopt; }
  void writeText(const std::string&) override {}
};

// No HTTPS client: every request fails at once (on the next turn of the main loop, as a
// real reply would arrive) with a reason.
class UnavailableHttpClient : public platform::HttpClient {
 public:
  void send(const platform::HttpRequest& request, std::function<void(const platform::HttpReply&)> done) override;
};

// No location service: access is denied and no position comes.
class UnavailableLocation : public platform::Location {
 public:
  platform::LocationAccess access() const override { return platform::LocationAccess::denied; }
  void requestPosition(std::function<void(std::optional<platform::Position>)> done) override;
};

// No launcher badges are watched: every count is absent.
class UnavailableBadgeWatcher : public platform::BadgeWatcher {
 public:
  std::map<std::string, std::int64_t> counts() const override { return {}; }
};

}  // namespace kestrune::app
