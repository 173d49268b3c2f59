/*
 * Gives fixed failure answers for the calendar, HTTP and location. The two methods with a callback
 * post it through postToMain instead of running it inside the call, and an empty callback is
 * skipped.
 */
#include "app/UnavailableBackends.h"

#include "services/MainThread.h"

namespace kestrune::app {

std::optional<std::string> UnavailableCalendarStore::completeTodo(const std::string&) {
  return std::string("No calendar store is available.");
}

void UnavailableHttpClient::send(const platform::HttpRequest&, std::function<void(const platform::HttpReply&)> done) {
  services::postToMain([done = std::move(done)] {
    platform::HttpReply reply;
    reply.error = "no HTTPS client in this build";
    if (done) done(reply);
  });
}

void UnavailableLocation::requestPosition(std::function<void(std::optional<platform::Position>)> done) {
  services::postToMain([done = std::move(done)] {
    if (done) done(std::nullopt);
  });
}

}  // namespace kestrune::app
