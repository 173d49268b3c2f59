#include "platform/linux/GeoClueLocation.h"

#include <QTimer>

namespace kestrune::platform {

namespace {

QGeoPositionInfoSource* makeSource(QObject* parent) {
  auto* source = QGeoPositionInfoSource::createSource("geoclue2", {{"desktopId", "kestrune"}}, parent);
  // The weather needs the town, not the street: no satellites.
  if (source) source->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
  return source;
}

}  // namespace

GeoClueLocation::GeoClueLocation(int timeoutMs, QObject* parent) : QObject(parent), timeoutMs_(timeoutMs) {
  // Whether Qt has a GeoClue source at all; nothing is asked of GeoClue yet.
  if (auto* probe = makeSource(nullptr)) {
    delete probe;
  } else {
    noSource_ = true;
    access_ = LocationAccess::denied;
  }
}

void GeoClueLocation::requestPosition(std::function<void(std::optional<Position>)> done) {
  if (noSource_) {
    QTimer::singleShot(0, this, [done = std::move(done)] { done(std::nullopt); });
    return;
  }
  waiting_.push_back(std::move(done));
  if (waiting_.size() > 1) return;
  // A source of its own for each request, gone with the request's end: Qt's GeoClue
  // source stops its client after a position, and a request made while that stop is
  // still answered finds the client gone when its own start is answered (and crashes).
  source_ = makeSource(this);
  if (!source_) return finish(std::nullopt);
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
  source_->requestUpdate(timeoutMs_);
}

void GeoClueLocation::finish(std::optional<Position> position) {
  if (source_) {
    // Its calls still under way go with it, unanswered.
    source_->disconnect(this);
    source_->deleteLater();
    source_ = nullptr;
  }
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& done : waiting) done(position);
}

}  // namespace kestrune::platform
