#pragma once
// The weather widget's data: one position from the location service, rounded to two
// decimals before it leaves the computer, named by a reverse look-up (reused while the
// rounded position stays the same), and the forecast for it. While active it refreshes
// every half hour; a failure keeps the last good weather, sets the failed flag and
// retries after 60 s, or after 600 s from the fourth failure in a row on.
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

#include "live/OpenMeteo.h"
#include "live/WeatherRules.h"
#include "platform/HttpClient.h"
#include "platform/Location.h"
#include "platform/Subscribers.h"

namespace kestrune::services {

class WeatherFeed {
 public:
  // Main thread only. The location service and the HTTPS client outlive the feed.
  WeatherFeed(platform::Location& location, platform::HttpClient& http, WeatherHosts hosts = {});
  ~WeatherFeed();
  WeatherFeed(const WeatherFeed&) = delete;
  WeatherFeed& operator=(const WeatherFeed&) = delete;

  // On while a page holds a weather widget. Turning it on asks for the weather at once
  // and starts the half-hour refresh; turning it off stops the refresh and any retry and
  // keeps what is known.
  void setActive(bool active);
  bool active() const { return active_; }
  // Asks for a position, then for the weather there, only while the location is
  // granted: a location not allowed is asked for through the permission row alone, and
  // nothing fails meanwhile.
  void refresh();
  // The location permission may have changed: asks at once when it is now granted and
  // the feed is on, and tells the subscribers. Also runs when the location service says
  // its access changed (in the desktop's settings).
  void locationAccessChanged();

  // The last weather delivered; never cleared.
  const std::optional<WeatherInfo>& current() const { return current_; }
  // True from a failure until the next delivery.
  bool failed() const { return book_.failed(); }
  int failures() const { return book_.failures(); }
  // Seconds until the pending retry runs, when one is pending.
  std::optional<double> retryPending() const;
  // Look-ups of place names made so far.
  int placeLookups() const { return placeLookups_; }

  // The weather or the failed flag changed. Main thread.
  platform::Subscribers<> updated;

 private:
  struct Place {
    double latitude = 0, longitude = 0;
    std::optional<std::string> name;
  };

  void positioned(const std::optional<platform::Position>& position);
  void fetch(double latitude, double longitude, std::optional<std::string> city);
  void forecastArrived(const platform::HttpReply& reply, const std::optional<std::string>& city);
  void fail(const std::string& line);

  platform::Location& location_;
  platform::Subscription accessWatch_;
  platform::HttpClient& http_;
  WeatherHosts hosts_;
  bool active_ = false;
  std::optional<WeatherInfo> current_;
  WeatherFailureBook book_;
  // The last place named: a position that rounds the same is not looked up again.
  std::optional<Place> place_;
  int placeLookups_ = 0;
  QTimer timer_;
  QTimer retry_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrune::services
