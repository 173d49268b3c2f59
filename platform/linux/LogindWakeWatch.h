#pragma once
// Word that the computer woke from sleep: logind's PrepareForSleep(false) on the system
// bus. Without a system bus or logind nothing is ever reported.

#include <QDBusConnection>
#include <QObject>

#include "platform/Subscribers.h"

namespace kestrune::platform {

class LogindWakeWatch : public QObject {
  Q_OBJECT

 public:
  // Watches the given bus; by default the system bus.
  explicit LogindWakeWatch(const QDBusConnection& bus = QDBusConnection::systemBus(), QObject* parent = nullptr);
  // Whether the watch could be set up on the bus.
  bool watching() const { return watching_; }

  // The computer woke.
  Subscribers<> woke;

 private slots:
  void prepareForSleep(bool sleeping);

 private:
  bool watching_ = false;
};

}  // namespace kestrune::platform
