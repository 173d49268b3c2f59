#pragma once
// The computer's position from GeoClue2 through Qt Positioning's "geoclue2" source,
// introduced as the desktop id "kestrune" (the id GeoClue's agent shows and remembers
// the user's answer by). GeoClue has no question "may I?" without asking: access is
// not asked until a request has been made, granted once a position came, and denied
// once GeoClue refused (or is not there).
#include <QGeoPositionInfoSource>
#include <QObject>
#include <vector>

#include "platform/Location.h"

namespace kestrune::platform {

class GeoClueLocation : public QObject, public Location {
  Q_OBJECT

 public:
  // Each request waits at most `timeoutMs` for a position.
  explicit GeoClueLocation(int timeoutMs = 30000, QObject* parent = nullptr);

  LocationAccess access() const override { return access_; }
  // Requests made while one is under way get the same answer.
  void requestPosition(std::function<void(std::optional<Position>)> done) override;

 private:
  void finish(std::optional<Position> position);

  QGeoPositionInfoSource* source_ = nullptr;  // the request's, while one is under way
  bool noSource_ = false;                     // Qt has no GeoClue source here
  int timeoutMs_;
  LocationAccess access_ = LocationAccess::notAsked;
  std::vector<std::function<void(std::optional<Position>)>> waiting_;
};

}  // namespace kestrune::platform
