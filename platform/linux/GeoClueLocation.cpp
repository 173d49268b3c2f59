#include "platform/linux/GeoClueLocation.h"

#include <QTimer>

namespace kestrune::platform {

GeoClueLocation::GeoClueLocation(int timeoutMs, QObject* parent) : QObject(parent), timeoutMs_(timeoutMs) {
  source_ = QGeoPositionInfoSource::createSource("geoclue2", {{"desktopId", "kestrune"}}, this);
  if (!source_) {
    access_ = LocationAccess::denied;
    return;
  }
  // The weather needs the town, not the street: no satellites.
  source_->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
  connect(source_, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo& info) {
    if (!info.isValid() || !info.coordinate().isValid()) return finish(std::nullopt);
    access_ = LocationAccess::granted;
    finish(Position{info.coordinate().latitude(), info.coordinate().longitude()});
  });
  connect(source_, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error error) {
    if (error == QGeoPositionInfoSource::AccessError || error == QGeoPositionInfoSource::ClosedError)
      access_ = LocationAccess::denied;
    finish(std::nullopt);
  });
}

void GeoClueLocation::requestPosition(std::function<void(std::optional<Position>)> done) {
  if (!source_) {
    QTimer::singleShot(0, this, [done = std::move(done)] { done(std::nullopt); });
    return;
  }
  waiting_.push_back(std::move(done));
  if (waiting_.size() == 1) source_->requestUpdate(timeoutMs_);
}

void GeoClueLocation::finish(std::optional<Position> position) {
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& done : waiting) done(position);
}

}  // namespace kestrune::platform
