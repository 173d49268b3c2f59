/*
 * Decides whether this process becomes the running instance and lets a later start reach it. claim
 * tries the session bus first: the process that gets kBusName wins, and another one calls
 * OpenSettings on the owner. Without a bus, claimSocket does the same over a local socket, at a
 * path that socketPath picks and, in the temporary folder, privateFolder checks. Both routes end
 * in the owner's OpenSettings. Requests arrive through the event loop, so the winner has to run
 * one.
 */
#include "app/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Logging.h"

namespace kestrune::app {

std::optional<QString> privateFolder(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  const bool made = ::mkdir(name.constData(), 0700) == 0;
  // An existing entry is not a failure yet; the checks below decide whether it will do.
  if (!made && errno != EEXIST) {
    logWarning(lcApp(), "can't make the folder for the local socket: " + std::string(std::strerror(errno)));
    return std::nullopt;
  }
  // Looked at through a descriptor that never followed a link, so what is checked is what
  // the socket goes into.
  const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  bool ok = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
  // A folder made just now may have lost owner bits to the umask.
  if (ok && made && (st.st_mode & 07777) != 0700) ok = ::fchmod(fd, 0700) == 0 && ::fstat(fd, &st) == 0;
  // An existing folder with mode 0755 is refused here, not changed; only a folder made by this
  // call gets its mode set. The mask includes the sticky and set-id bits, so 01700 is refused too.
  ok = ok && (st.st_mode & 07777) == 0700;
  if (fd >= 0) ::close(fd);
  if (!ok) {
    logWarning(lcApp(),
               "the folder for the local socket is not a folder of this user that only this user can use; "
               "not using it");
    return std::nullopt;
  }
  return path;
}

std::optional<QString> SingleInstance::socketPath() {
  QString dir = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
  if (dir.isEmpty() || !QDir(dir).exists()) {
    auto folder = privateFolder(QDir::tempPath() + "/kestrune-" + QString::number(::getuid()));
    if (!folder) return std::nullopt;
    dir = *folder;
  }
  return dir + "/kestrune.socket";
}

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() {
  // Only a process that took the name gives it back.
  if (onBus_) QDBusConnection::sessionBus().unregisterService(kBusName);
}

bool SingleInstance::claim() {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return claimSocket();
  // The object is registered before the name is taken, so a later start that finds the name also
  // finds something to call.
  bus.registerObject(kBusPath, this, QDBusConnection::ExportScriptableSlots);
  const auto takeName = [&bus] {
    // Without queueing, a taken name is reported at once, and no later start can replace the
    // owner.
    auto reply = bus.interface()->registerService(kBusName, QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
  };
  if (takeName()) {
    onBus_ = true;
    return true;
  }
  auto call = QDBusMessage::createMethodCall(kBusName, kBusPath, kBusInterface, "OpenSettings");
  // This blocks for up to five seconds. After an error the name is tried once more; if it is still
  // held, this start gives way even though nobody answered.
  const QDBusMessage answer = bus.call(call, QDBus::Block, 5000);
  // A copy that is closing down holds the name until it ends and never answers: once it
  // has gone, its name is free, and this start is the one that runs.
  if (answer.type() == QDBusMessage::ErrorMessage && takeName()) {
    onBus_ = true;
    return true;
  }
  // This start lost, so it must not go on offering the object.
  bus.unregisterObject(kBusPath);
  if (answer.type() == QDBusMessage::ErrorMessage)
    logWarning(lcApp(), "Kestrune is running already but did not answer: " + answer.errorMessage().toStdString());
  else
    logInfo(lcApp(), "Kestrune is running already; it was asked to open its Settings window");
  return false;
}

bool SingleInstance::claimSocket() {
  const std::optional<QString> found = socketPath();
  if (!found) {
    logWarning(lcApp(), "no bus and no local socket: a second start will not find this one");
    return true;
  }
  const QString path = *found;
  {
    QLocalSocket other;
    other.connectToServer(path);
    // A successful connection is enough to prove an owner; no reply is awaited.
    if (other.waitForConnected(1000)) {
      other.write("settings\n");
      other.waitForBytesWritten(1000);
      other.disconnectFromServer();
      logInfo(lcApp(), "Kestrune is running already; it was asked to open its Settings window");
      return false;
    }
  }
  // Nobody answers: a socket file left by a program that ended without removing it.
  QLocalServer::removeServer(path);
  socket_ = std::make_unique<QLocalServer>();
  // Limits access to the socket to the current user.
  socket_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!socket_->listen(path)) {
    logWarning(lcApp(), "no bus and no local socket: a second start will not find this one");
    return true;
  }
  connect(socket_.get(), &QLocalServer::newConnection, this, [this] {
    // Several connections may be waiting, so the queue is emptied each time.
    while (auto* peer = socket_->nextPendingConnection()) {
      connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        if (peer->readAll().startsWith("settings")) OpenSettings();
        peer->disconnectFromServer();
      });
      // Otherwise each finished peer would stay in memory until the server is destroyed.
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    }
  });
  return true;
}

void SingleInstance::OpenSettings() {
  // A request that arrives before the callback is set does nothing.
  if (onOpenSettings) onOpenSettings();
}

}  // namespace kestrune::app
