#pragma once
// What the listener does when the process has no descriptor left for a new connection.
// Qt's listener stops accepting for good after such a failure, and every later iPad
// would be refused. Here one descriptor is kept in reserve: when an accept fails for
// want of descriptors, the reserve is let go, the waiting newcomers are accepted and
// closed at once (refused, not left hanging), the reserve is taken again and the
// listener goes on. Nothing aborts. Main thread.
#include <QElapsedTimer>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

namespace kestrune {

class AcceptGuard {
 public:
  explicit AcceptGuard(QTcpServer& listener);
  ~AcceptGuard();
  AcceptGuard(const AcceptGuard&) = delete;
  AcceptGuard& operator=(const AcceptGuard&) = delete;

 private:
  void refuseNewcomers();

  QTcpServer& listener_;
  int spare_ = -1;
  QElapsedTimer loggedAt_;  // one log line a minute at most
  // Without a reserve the listener rests a moment before it tries again.
  QTimer retry_;
  QMetaObject::Connection connection_;
};

}  // namespace kestrune
