#include "server/Connection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "server/SentLine.h"

namespace kestrune {

LinkParameters linkParameters() { return LinkParameters{}; }

void applyLinkOptions(QTcpSocket& socket, const LinkParameters& options) {
  socket.setSocketOption(QAbstractSocket::LowDelayOption, options.noDelay ? 1 : 0);
  socket.setSocketOption(QAbstractSocket::KeepAliveOption, options.keepalive ? 1 : 0);
  auto fd = static_cast<int>(socket.socketDescriptor());
  if (fd < 0 || !options.keepalive) return;
  int idle = options.keepaliveIdleSeconds, interval = options.keepaliveIntervalSeconds, count = options.keepaliveCount;
  unsigned int userTimeoutMs = static_cast<unsigned int>(options.userTimeoutSeconds) * 1000u;
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
  setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
}

Connection::Connection(QTcpSocket* socket, double acceptedAt, QObject* parent)
    : QObject(parent), lastTick(acceptedAt), socket_(socket) {
  socket->setParent(this);
  // Qt then takes at most one chunk from the system at a time.
  socket->setReadBufferSize(static_cast<qint64>(kReadChunk));
  applyLinkOptions(*socket);
  hello.setParent(this);
  liveness.setParent(this);
}

Connection::~Connection() = default;

void Connection::start() {
  connect(socket_, &QTcpSocket::readyRead, this, &Connection::readAvailable);
  connect(socket_, &QTcpSocket::disconnected, this, [this] {
    // Lines that came with the close are handled first; a partial line is dropped.
    readAvailable();
    cancel();
  });
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    readAvailable();
    cancel();
  });
  readAvailable();
  if (socket_ && socket_->state() != QAbstractSocket::ConnectedState) cancel();
}

void Connection::readAvailable() {
  if (cancelled_ || reading_ || !socket_) return;
  reading_ = true;
  while (!cancelled_ && socket_ && socket_->bytesAvailable() > 0) {
    QByteArray chunk = socket_->read(static_cast<qint64>(kReadChunk));
    if (chunk.isEmpty()) break;
    buffer_.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
    if (buffer_.size() > kBufferLimit) {
      buffer_.clear();
      reading_ = false;
      cancel();
      return;
    }
    // The whole batch is handled even when a handler ends the connection.
    for (const auto& message : drainLines(buffer_))
      if (onMessage) onMessage(*this, message);
  }
  reading_ = false;
}

void Connection::sendLine(const Message& message) {
  if (cancelled_ || !socket_) return;
  std::string line = sendableLine(message);
  if (socket_->write(line.data(), static_cast<qint64>(line.size())) != static_cast<qint64>(line.size())) cancel();
}

void Connection::sendLineThenClose(const Message& message) {
  if (cancelled_ || !socket_) return;
  std::string line = sendableLine(message);
  socket_->write(line.data(), static_cast<qint64>(line.size()));
  QPointer<QTcpSocket> socket = socket_;
  finish();
  // The socket now belongs to nobody but itself: it closes after the line has gone out
  // (or at once on an error) and then deletes itself.
  socket->setParent(nullptr);
  socket->disconnect(this);
  connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
  connect(socket, &QAbstractSocket::errorOccurred, socket, [socket](QAbstractSocket::SocketError) {
    if (socket) {
      socket->abort();
      socket->deleteLater();
    }
  });
  QTimer::singleShot(5000, Qt::PreciseTimer, socket, [socket] {
    if (socket) {
      socket->abort();
      socket->deleteLater();
    }
  });
  socket->disconnectFromHost();
  if (socket && socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
}

void Connection::cancel() {
  if (cancelled_) return;
  if (socket_) {
    socket_->disconnect(this);
    socket_->abort();
  }
  finish();
}

void Connection::finish() {
  if (cancelled_) return;
  cancelled_ = true;
  hello.stop();
  liveness.stop();
  auto done = std::move(onCancelled);
  onCancelled = nullptr;
  if (done) done(*this);
  deleteLater();
}

}  // namespace kestrune
