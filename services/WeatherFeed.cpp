/*
 * Runs a chain of callbacks: refresh asks for a position, positioned rounds it and looks up its
 * name unless the last one fits, fetch requests the forecast, and forecastArrived stores the
 * result and notifies. Problems with the position or the forecast end in fail, which arms the
 * single retry timer, while a failed look-up only costs the name. The callbacks of these requests
 * hold a weak pointer to alive_, so that replies arriving after destruction are dropped.
 */
#include "services/WeatherFeed.h"

#include <QLocale>

#include <ctime>

#include "platform/Logging.h"

namespace kestrune::services {

namespace {

// Britain's ImperialUKSystem is a separate value in Qt and does not count here.
bool usesFahrenheit() { return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem; }

// Why a reply gives no usable body: the client's reason, or the status.
std::optional<std::string> replyProblem(const platform::HttpReply& reply) {
  if (reply.error) return reply.error;
  if (reply.status != 200) return "the service answered " + std::to_string(reply.status);
  return std::nullopt;
}

}  // namespace

WeatherFeed::WeatherFeed(platform::Location& location, platform::HttpClient& http, WeatherHosts hosts)
    : location_(location), http_(http), hosts_(std::move(hosts)) {
  timer_.setTimerType(Qt::CoarseTimer);
  timer_.setInterval(static_cast<int>(weatherRefreshSeconds * 1000));
  QObject::connect(&timer_, &QTimer::timeout, [this] { refresh(); });
  retry_.setSingleShot(true);
  QObject::connect(&retry_, &QTimer::timeout, [this] {
    // A request in flight when the feed was turned off can still fail and arm this timer, so the
    // feed may be off by now.
    if (active_) refresh();
  });
  accessWatch_ = location_.accessChanged.subscribe([this] { locationAccessChanged(); });
}

WeatherFeed::~WeatherFeed() { *alive_ = false; }

void WeatherFeed::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (!active) {
    timer_.stop();
    retry_.stop();
    return;
  }
  refresh();
  timer_.start();
}

std::optional<double> WeatherFeed::retryPending() const {
  if (!retry_.isActive()) return std::nullopt;
  return retry_.interval() / 1000.0;
}

void WeatherFeed::refresh() {
  if (location_.access() != platform::LocationAccess::granted) return;
  std::weak_ptr<bool> alive = alive_;
  location_.requestPosition([this, alive](std::optional<platform::Position> position) {
    if (auto a = alive.lock(); a && *a) positioned(position);
  });
}

void WeatherFeed::locationAccessChanged() {
  if (active_) refresh();
  updated.notify();
}

void WeatherFeed::positioned(const std::optional<platform::Position>& position) {
  if (!position) {
    // Refused meanwhile (taken back in the desktop's settings): no failure, the
    // permission shows it.
    if (location_.access() != platform::LocationAccess::granted) return updated.notify();
    return fail("location failed: no position could be had");
  }
  const double latitude = roundCoordinate(position->latitude);
  const double longitude = roundCoordinate(position->longitude);
  // Exact comparison works as both sides went through roundCoordinate: 52.5163 and 52.5189 both
  // become 52.52, so the second takes the stored name, even an absent one.
  if (place_ && place_->latitude == latitude && place_->longitude == longitude)
    return fetch(latitude, longitude, place_->name);
  // Only the rounded position is ever sent.
  platform::HttpRequest request;
  request.url = placeLookupURL(hosts_.places, latitude, longitude);
  request.timeoutSeconds = weatherRequestTimeout;
  request.maxBodyBytes = placeReplyLimit;
  request.headers["Accept-Language"] = QLocale::system().bcp47Name().toStdString();
  ++placeLookups_;
  std::weak_ptr<bool> alive = alive_;
  http_.send(request, [this, alive, latitude, longitude](const platform::HttpReply& reply) {
    if (auto a = alive.lock(); !a || !*a) return;
    // A place that cannot be named leaves the name out; the weather is asked for anyway.
    std::optional<std::string> name;
    if (!replyProblem(reply)) {
      name = parsePlaceName(reply.body);
      // Stored only after a good reply: one without a readable name is remembered and not asked
      // for again here, whereas a failed request leaves place_ alone and the next refresh tries
      // once more.
      place_ = Place{latitude, longitude, name};
    }
    fetch(latitude, longitude, std::move(name));
  });
}

void WeatherFeed::fetch(double latitude, double longitude, std::optional<std::string> city) {
  platform::HttpRequest request;
  request.url = forecastURL(hosts_.forecast, latitude, longitude, usesFahrenheit());
  request.timeoutSeconds = weatherRequestTimeout;
  request.maxBodyBytes = forecastReplyLimit;
  std::weak_ptr<bool> alive = alive_;
  http_.send(request, [this, alive, city = std::move(city)](const platform::HttpReply& reply) {
    if (auto a = alive.lock(); a && *a) forecastArrived(reply, city);
  });
}

void WeatherFeed::forecastArrived(const platform::HttpReply& reply, const std::optional<std::string>& city) {
  if (auto problem = replyProblem(reply)) return fail("weather failed: " + *problem);
  auto report = parseForecast(reply.body);
  if (!report) return fail("weather failed: the forecast could not be read");
  auto info = makeWeatherInfo(*report, city, startOfHour(static_cast<double>(std::time(nullptr))));
  // No day in the forecast: nothing to show and nothing failed.
  if (!info) return;
  // Weather and book are both updated before the notification, so subscribers reading current()
  // and failed() see them agree.
  current_ = std::move(*info);
  book_.deliver();
  updated.notify();
}

void WeatherFeed::fail(const std::string& line) {
  logWarning(lcLive(), line);
  auto failure = book_.fail();
  if (failure.notify) updated.notify();
  // Starting a running QTimer begins its wait anew, so at most one retry is pending; 60 s becomes
  // 60000 ms.
  retry_.start(static_cast<int>(failure.retryAfter * 1000));
}

}  // namespace kestrune::services
