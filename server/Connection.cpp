#include "server/Connection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/Logging.h"
#include "server/SentLine.h"

namespace kestrune {

namespace {

// The connections that queued lines in this turn of the event loop, in the order they
// first did. One posted call sends for all of them: every post wakes the event loop
// with a system call of its own, which for a broadcast to many iPads would cost more
// than the sends.
struct DueOutput {
  std::vector<Connection*> connections;
  // The connection the posted call goes to; none while nothing is due.
  Connection* poster = nullptr;
  // The event-loop level of the read turn under way, if any: what it queues goes out as
  // it ends, without a posted call (an answered ping costs the event loop no second
  // round). A handler may open a dialog, whose own event loop sits one level deeper:
  // what is queued there is posted as usual.
  int heldLevel = -1;
};
thread_local DueOutput due;

}  // namespace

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

Connection::~Connection() {
  if (!sendQueued_) return;
  std::erase(due.connections, this);
  // The posted call goes with this connection: the others still due need another.
  if (due.poster == this) {
    due.poster = nullptr;
    if (!due.connections.empty()) due.connections.front()->postSendDue();
  }
}

void Connection::postSendDue() {
  due.poster = this;
  QMetaObject::invokeMethod(
      this, [] { sendDue(); }, Qt::QueuedConnection);
}

void Connection::sendDue() {
  // Sending may end a connection, whose handlers may queue more lines (those are due in
  // the next turn) or take other connections with it.
  std::vector<QPointer<Connection>> connections(due.connections.begin(), due.connections.end());
  due.connections.clear();
  due.poster = nullptr;
  for (const auto& c : connections) {
    if (!c) continue;
    c->sendQueued_ = false;
    c->sendQueued();
  }
}

void Connection::start() {
  connect(socket_, &QTcpSocket::readyRead, this, &Connection::readAvailable);
  connect(socket_, &QTcpSocket::bytesWritten, this, &Connection::handOver);
  connect(socket_, &QTcpSocket::disconnected, this, &Connection::peerClosed);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) { peerClosed(); });
  readAvailable();
  if (socket_ && socket_->state() != QAbstractSocket::ConnectedState) peerClosed();
}

void Connection::peerClosed() {
  // Lines that came with the close are handled first (over as many turns as they
  // need); a partial line is dropped.
  if (cancelled_ || peerClosed_) return;
  peerClosed_ = true;
  readAvailable();
}

void Connection::readAvailable() {
  // While lines are left over, the queued turn reads on when they are done.
  if (cancelled_ || reading_ || turnQueued_ || !socket_) return;
  turn();
}

void Connection::turn() {
  if (cancelled_ || !socket_) return;
  reading_ = true;
  // A new chunk only once the lines of the last one are handled: the socket's own
  // buffer then stays full and the peer has to wait.
  if (const qint64 available = socket_->bytesAvailable(); buffer_.find('\n') == std::string::npos && available > 0) {
    // Straight into the connection's own buffer, which keeps its room from turn to turn:
    // a chunk of its own would cost an allocation of kReadChunk for every message.
    const std::size_t had = buffer_.size();
    const auto wanted = static_cast<std::size_t>(std::min<qint64>(available, static_cast<qint64>(kReadChunk)));
    buffer_.resize(had + wanted);
    const qint64 got = socket_->read(buffer_.data() + had, static_cast<qint64>(wanted));
    buffer_.resize(had + static_cast<std::size_t>(std::max<qint64>(got, 0)));
    if (got <= 0) {
      // Said to hold bytes but gave none: nothing more will come from it.
      reading_ = false;
      cancel();
      return;
    }
    if (buffer_.size() > kBufferLimit) {
      buffer_.clear();
      reading_ = false;
      cancel();
      return;
    }
  }
  // The whole batch is handled even when a handler ends the connection.
  const int level = QThread::currentThread()->loopLevel();
  const int outerLevel = std::exchange(due.heldLevel, level);
  for (const auto& message : drainLines(buffer_, kLinesPerTurn))
    if (onMessage) onMessage(*this, message);
  due.heldLevel = outerLevel;
  // Within another turn of the same level (a send that failed reads what the peer said
  // last), that one sends when it ends.
  if (outerLevel != level && !due.connections.empty()) sendDue();
  reading_ = false;
  if (cancelled_ || !socket_) return;
  if (buffer_.find('\n') != std::string::npos || socket_->bytesAvailable() > 0) {
    // More to do: after the other connections and timers have had their turn.
    turnQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          turnQueued_ = false;
          turn();
        },
        Qt::QueuedConnection);
  } else if (peerClosed_) {
    cancel();
  }
}

std::size_t Connection::unsentBytes() const {
  return outboxBytes_ + (socket_ ? static_cast<std::size_t>(socket_->bytesToWrite()) : 0);
}

std::size_t Connection::outputCap() const { return std::max(kMinOutputCap, kLargestLinesKept * largestLine_); }

Connection::Encoded Connection::encode(const Message& message) {
  Kind kind = message.type == "deck" ? Kind::Deck : message.type == "live" ? Kind::Live : Kind::Other;
  return {std::make_shared<const std::string>(sendableLine(message)), kind};
}

void Connection::sendLine(const Message& message) {
  if (cancelled_ || !socket_) return;
  auto encoded = encode(message);
  queue(std::move(encoded.line), encoded.kind);
}

void Connection::sendLine(const Encoded& encoded) {
  if (cancelled_ || !socket_) return;
  queue(encoded.line, encoded.kind);
}

void Connection::queue(std::shared_ptr<const std::string> line, Kind kind) {
  if (kind != Kind::Other) {
    for (auto it = outbox_.begin(); it != outbox_.end();) {
      if (it->kind == kind) {
        outboxBytes_ -= it->line->size();
        it = outbox_.erase(it);
      } else {
        ++it;
      }
    }
  }
  largestLine_ = std::max(largestLine_, line->size());
  outboxBytes_ += line->size();
  outbox_.push_back({kind, std::move(line)});
  if (unsentBytes() > outputCap()) {
    logWarning(lcServer(), "an iPad was disconnected because it did not read what was sent to it");
    cancel();
    return;
  }
  // Everything this turn queues (a sync is several lines, a reload several broadcasts)
  // goes out together after it.
  if (sendQueued_) return;
  sendQueued_ = true;
  due.connections.push_back(this);
  if (!due.poster && due.heldLevel != QThread::currentThread()->loopLevel()) postSendDue();
}

void Connection::sendQueued() {
  if (cancelled_ || !socket_ || outbox_.empty()) return;
  const auto fd = static_cast<int>(socket_->socketDescriptor());
  if (socket_->bytesToWrite() == 0 && fd >= 0 && socket_->state() == QAbstractSocket::ConnectedState) {
    // Nothing waits in the socket: the queued lines go straight to the system, as many
    // as kHandOver bytes hold (at least one) in one call.
    constexpr std::size_t kMostParts = 64;
    iovec parts[kMostParts];
    std::size_t count = 0, bytes = 0;
    for (const auto& q : outbox_) {
      if (count == kMostParts || (count > 0 && bytes + q.line->size() > kHandOver)) break;
      parts[count++] = {const_cast<char*>(q.line->data()), q.line->size()};
      bytes += q.line->size();
    }
    msghdr header{};
    header.msg_iov = parts;
    header.msg_iovlen = count;
    ssize_t sent = ::sendmsg(fd, &header, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        // The iPad is gone: nothing more goes out, and what it sent before is handled.
        outbox_.clear();
        outboxBytes_ = 0;
        peerClosed();
        return;
      }
      sent = 0;
    }
    auto done = static_cast<std::size_t>(sent);
    while (done > 0) {
      const std::size_t size = outbox_.front().line->size();
      if (done < size) {
        // The rest of a line the system took in part goes first into the socket.
        const auto line = std::move(outbox_.front().line);
        outbox_.pop_front();
        outboxBytes_ -= size;
        const auto rest = static_cast<qint64>(size - done);
        if (socket_->write(line->data() + done, rest) != rest) {
          cancel();
          return;
        }
        break;
      }
      outbox_.pop_front();
      outboxBytes_ -= size;
      done -= size;
    }
  }
  handOver();
}

void Connection::handOver() {
  // The socket sends what it holds as the system takes it and says so (bytesWritten),
  // which brings the next lines here.
  while (!cancelled_ && socket_ && !outbox_.empty() && static_cast<std::size_t>(socket_->bytesToWrite()) < kHandOver) {
    Queued next = std::move(outbox_.front());
    outbox_.pop_front();
    outboxBytes_ -= next.line->size();
    if (socket_->write(next.line->data(), static_cast<qint64>(next.line->size())) !=
        static_cast<qint64>(next.line->size())) {
      cancel();
      return;
    }
  }
}

void Connection::sendLineThenClose(const Message& message) {
  if (cancelled_ || !socket_) return;
  // What is still queued goes out first, in order.
  for (const auto& queued : outbox_) socket_->write(queued.line->data(), static_cast<qint64>(queued.line->size()));
  outbox_.clear();
  outboxBytes_ = 0;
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
