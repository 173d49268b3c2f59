#pragma once
// The computer's position from GeoClue2 through Qt Positioning's "geoclue2" source,
// introduced as the desktop id "kestrune" (the id GeoClue's agent shows and remembers
// the user's answer by). GeoClue has no question "may I?" without asking: access is
// not asked until a request has been made, granted once a position came, and denied
// once GeoClue refused (or is not there).
//
// The desktop's agent keeps the user's answer in the permission store of the desktop
// portal (table "location", id "location", one entry per desktop id), and the desktop's
// settings (GNOME Settings' Location page) change it there. A change of this program's
// entry is followed: an allow asks GeoClue again (its agent answers from the store
// without asking the user), a refusal is taken as it is; either announces
// `accessChanged` when the access changed.
#include <QDBusMessage>
#include <QGeoPositionInfoSource>
#include <QObject>
#include <optional>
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

 private slots:
  void storeChanged(const QDBusMessage& message);

 private:
  void finish(std::optional<Position> position);
  void setAccess(LocationAccess access);

  QGeoPositionInfoSource* source_ = nullptr;  // the request's, while one is under way
  bool noSource_ = false;                     // Qt has no GeoClue source here
  int timeoutMs_;
  LocationAccess access_ = LocationAccess::notAsked;
  std::vector<std::function<void(std::optional<Position>)>> waiting_;
  // This program's entry in the permission store as last seen (its first word: "NONE"
  // refuses, an accuracy level allows); nothing while none was seen.
  std::optional<QString> storeEntry_;
};

}  // namespace kestrune::platform
