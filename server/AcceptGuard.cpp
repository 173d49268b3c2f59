#include "server/AcceptGuard.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Logging.h"

namespace kestrune {

namespace {

int openSpare() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

}  // namespace

AcceptGuard::AcceptGuard(QTcpServer& listener) : listener_(listener), spare_(openSpare()) {
  retry_.setSingleShot(true);
  retry_.setInterval(100);
  QObject::connect(&retry_, &QTimer::timeout, &listener_, [this] { listener_.resumeAccepting(); });
  connection_ =
      QObject::connect(&listener_, &QTcpServer::acceptError, &listener_, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::SocketResourceError) refuseNewcomers();
      });
}

AcceptGuard::~AcceptGuard() {
  QObject::disconnect(connection_);
  if (spare_ >= 0) ::close(spare_);
}

void AcceptGuard::refuseNewcomers() {
  if (!loggedAt_.isValid() || loggedAt_.elapsed() > 60'000) {
    logWarning(lcServer(), "out of open files: new connections are refused until some close");
    loggedAt_.start();
  }
  if (spare_ >= 0) {
    ::close(spare_);
    spare_ = -1;
  }
  const int fd = static_cast<int>(listener_.socketDescriptor());
  // Each waiting newcomer takes the freed descriptor in turn and is closed at once.
  for (int i = 0; fd >= 0 && i < 256; ++i) {
    int newcomer = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (newcomer < 0) break;
    ::close(newcomer);
  }
  spare_ = openSpare();
  if (spare_ >= 0) {
    listener_.resumeAccepting();
  } else {
    // Still none: the listener rests so that a full queue does not spin the main thread.
    retry_.start();
  }
}

}  // namespace kestrune
