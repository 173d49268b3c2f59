#include "platform/linux/GeoClueLocation.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QTimer>

namespace kestrune::platform {

namespace {

const char* const desktopId = "kestrune";

QGeoPositionInfoSource* makeSource(QObject* parent) {
  auto* source = QGeoPositionInfoSource::createSource("geoclue2", {{"desktopId", desktopId}}, parent);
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
    return;
  }
  // Only a signal is watched: the store is not started for it.
  QDBusConnection::sessionBus().connect(
      "org.freedesktop.impl.portal.PermissionStore", "/org/freedesktop/impl/portal/PermissionStore",
      "org.freedesktop.impl.portal.PermissionStore", "Changed", this, SLOT(storeChanged(QDBusMessage)));
}

// Changed(table, id, deleted, data, permissions): the permissions are every desktop id's
// entry of that table and id.
void GeoClueLocation::storeChanged(const QDBusMessage& message) {
  const auto args = message.arguments();
  if (args.size() < 5 || args[0].toString() != "location" || args[1].toString() != "location") return;
  std::optional<QString> entry;
  if (!args[2].toBool()) {
    const auto permissions = args[4].value<QDBusArgument>();
    if (permissions.currentType() != QDBusArgument::MapType) return;
    permissions.beginMap();
    while (!permissions.atEnd()) {
      QString app;
      QStringList values;
      permissions.beginMapEntry();
      permissions >> app >> values;
      permissions.endMapEntry();
      if (app == desktopId) entry = values.value(0).toUpper();
    }
    permissions.endMap();
  }
  // Other programs' entries change too; only a change of this one's counts.
  if (entry == storeEntry_) return;
  storeEntry_ = entry;
  if (!entry) return;  // forgotten: the next request may ask the user again
  if (*entry == "NONE") return setAccess(LocationAccess::denied);
  if (access_ == LocationAccess::granted) return;
  // Allowed there: GeoClue's answer now, without asking anyone.
  requestPosition([this, before = access_](std::optional<Position>) {
    if (access_ != before) accessChanged.notify();
  });
}

void GeoClueLocation::setAccess(LocationAccess access) {
  if (access == access_) return;
  access_ = access;
  accessChanged.notify();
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
