#pragma once
// Word that the computer woke from sleep: logind's PrepareForSleep(false) on the system
// bus. Without a system bus or logind nothing is ever reported.
#include <functional>

#include <QDBusConnection>
#include <QObject>

namespace kestrune::platform {

class LogindWakeWatch : public QObject {
  Q_OBJECT

 public:
  // Watches the given bus; by default the system bus.
  explicit LogindWakeWatch(std::function<void()> onWake, const QDBusConnection& bus = QDBusConnection::systemBus(),
                           QObject* parent = nullptr);
  // Whether the watch could be set up on the bus.
  bool watching() const { return watching_; }

 private slots:
  void prepareForSleep(bool sleeping);

 private:
  std::function<void()> onWake_;
  bool watching_ = false;
};

}  // namespace kestrune::platform
