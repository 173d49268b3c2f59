#include "app/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

#include "model/Log.h"

namespace kestrune::app {

namespace {

QString socketPath() {
  QString dir = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
  if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::tempPath() + "/kestrune-" + QString::number(::getuid());
  QDir().mkpath(dir);
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return dir + "/kestrune.socket";
}

}  // namespace

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() {
  if (onBus_) QDBusConnection::sessionBus().unregisterService(kBusName);
}

bool SingleInstance::claim() {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return claimSocket();
  bus.registerObject(kBusPath, this, QDBusConnection::ExportScriptableSlots);
  auto reply = bus.interface()->registerService(kBusName, QDBusConnectionInterface::DontQueueService,
                                                QDBusConnectionInterface::DontAllowReplacement);
  if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
    onBus_ = true;
    return true;
  }
  bus.unregisterObject(kBusPath);
  auto call = QDBusMessage::createMethodCall(kBusName, kBusPath, kBusInterface, "OpenSettings");
  bus.call(call, QDBus::Block, 5000);
  logLine("Kestrune is running already; it was asked to open its Settings window");
  return false;
}

bool SingleInstance::claimSocket() {
  const QString path = socketPath();
  {
    QLocalSocket other;
    other.connectToServer(path);
    if (other.waitForConnected(1000)) {
      other.write("settings\n");
      other.waitForBytesWritten(1000);
      other.disconnectFromServer();
      logLine("Kestrune is running already; it was asked to open its Settings window");
      return false;
    }
  }
  // Nobody answers: a socket file left by a program that ended without removing it.
  QLocalServer::removeServer(path);
  socket_ = std::make_unique<QLocalServer>();
  socket_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!socket_->listen(path)) {
    logLine("no bus and no local socket: a second start will not find this one");
    return true;
  }
  connect(socket_.get(), &QLocalServer::newConnection, this, [this] {
    while (auto* peer = socket_->nextPendingConnection()) {
      connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        if (peer->readAll().startsWith("settings")) OpenSettings();
        peer->disconnectFromServer();
      });
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    }
  });
  return true;
}

void SingleInstance::OpenSettings() {
  if (onOpenSettings) onOpenSettings();
}

}  // namespace kestrune::app
