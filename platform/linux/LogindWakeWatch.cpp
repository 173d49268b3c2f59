/*
 * Subscribes to logind's sleep signal on the given bus and passes on only the waking half.
 */
#include "platform/linux/LogindWakeWatch.h"

namespace kestrune::platform {

LogindWakeWatch::LogindWakeWatch(const QDBusConnection& bus, QObject* parent) : QObject(parent) {
  QDBusConnection connection(bus);
  if (!connection.isConnected()) return;
  watching_ = connection.connect("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                 "PrepareForSleep", this, SLOT(prepareForSleep(bool)));
}

void LogindWakeWatch::prepareForSleep(bool sleeping) {
  // The signal carries true before sleep and false after it.
  if (!sleeping) woke.notify();
}

}  // namespace kestrune::platform
