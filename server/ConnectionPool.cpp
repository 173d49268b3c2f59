#include "server/ConnectionPool.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace kestrune {

ConnectionPool::ConnectionPool(QObject& owner, platform::Clock& clock) : owner_(owner), clock_(clock) {}

ConnectionPool::~ConnectionPool() {
  // Connections die with their owner; their end handling must not reach back into the pool.
  for (auto* c : owner_.findChildren<Connection*>(Qt::FindDirectChildrenOnly)) c->onCancelled = nullptr;
}

std::optional<std::string> ConnectionPool::listen(const QHostAddress& address, std::uint16_t port) {
  if (!listener_.listen(address, port)) return listener_.errorString().toStdString();
  listening_ = true;
  QObject::connect(&listener_, &QTcpServer::newConnection, &owner_, [this] { accept(); });
  return std::nullopt;
}

std::uint16_t ConnectionPool::port() const { return listening_ ? listener_.serverPort() : 0; }

void ConnectionPool::accept() {
  while (QTcpSocket* socket = listener_.nextPendingConnection()) {
    const QHostAddress address = socket->peerAddress();
    makeRoomFor(address);
    const double acceptedAt = clock_.monotonic();
    auto* c = new Connection(socket, acceptedAt, &owner_);
    pending_.push_back({c, address, acceptedAt});
    c->onMessage = [this](Connection& conn, const Message& m) {
      // Lines that arrived together with one that ended the connection find it closed:
      // nothing may pair, authorize or watch on a connection that is already gone.
      if (!conn.isCancelled()) received.notify(conn, m);
    };
    c->onCancelled = [this](Connection& conn) { connectionEnded(conn); };
    // Precise timers: a coarse one may fire up to 5 % early or late.
    c->hello.setSingleShot(true);
    c->hello.setTimerType(Qt::PreciseTimer);
    QObject::connect(&c->hello, &QTimer::timeout, c, [this, c] { helloDeadline(*c); });
    c->hello.start(kHelloDeadlineMs);
    c->liveness.setTimerType(Qt::PreciseTimer);
    c->liveness.setInterval(kLivenessIntervalMs);
    QObject::connect(&c->liveness, &QTimer::timeout, c, [this, c] { livenessTick(*c); });
    c->liveness.start();
    c->start();
  }
}

void ConnectionPool::makeRoomFor(const QHostAddress& address) {
  auto sameAddress = [&](const Waiting& w) { return w.address.isEqual(address, QHostAddress::TolerantConversion); };
  for (;;) {
    auto oldest = pending_.end();
    if (static_cast<std::size_t>(std::count_if(pending_.begin(), pending_.end(), sameAddress)) >= kMaxPendingPerAddress)
      oldest = std::find_if(pending_.begin(), pending_.end(), sameAddress);
    else if (pending_.size() >= kMaxPendingConnections)
      oldest = pending_.begin();
    if (oldest == pending_.end()) return;
    Connection* gone = oldest->connection;
    pending_.erase(oldest);
    gone->cancel();
  }
}

void ConnectionPool::helloDeadline(Connection& c) {
  if (c.authorized) return;
  auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Waiting& w) { return w.connection == &c; });
  if (it == pending_.end()) return;
  // The timer runs on a clock that stops during suspend; the deadline is on one that
  // does not. Early by that measure (never by more than a clock tick), wait the rest.
  const double left = kHelloDeadlineMs / 1000.0 - (clock_.monotonic() - it->acceptedAt);
  if (left > 0) {
    c.hello.start(std::max(1, static_cast<int>(std::ceil(left * 1000))));
    return;
  }
  c.cancel();
}

void ConnectionPool::livenessTick(Connection& c) {
  double t = clock_.monotonic();
  auto verdict = idleCheck(c.lastActivity, c.lastTick, t);
  c.lastTick = t;
  c.lastActivity = verdict.lastActivity;
  if (verdict.cancel) c.cancel();
}

void ConnectionPool::connectionEnded(Connection& c) {
  std::erase_if(pending_, [&](const Waiting& w) { return w.connection == &c; });
  clients_.erase(std::remove(clients_.begin(), clients_.end(), &c), clients_.end());
  ended.notify(c);
}

void ConnectionPool::authorize(Connection& c) {
  c.authorized = true;
  c.hello.stop();
  std::erase_if(pending_, [&](const Waiting& w) { return w.connection == &c; });
  clients_.push_back(&c);
}

void ConnectionPool::broadcast(const Message& message) {
  // A failed send ends its connection and takes it out of the list: walk a copy.
  auto targets = clients_;
  for (auto* c : targets) c->sendLine(message);
}

void ConnectionPool::cancelClients() {
  auto targets = clients_;
  for (auto* c : targets) c->cancel();
}

void ConnectionPool::dropOverdue() {
  auto waiting = pending_;
  for (const auto& w : waiting)
    if (!w.connection->authorized && clock_.monotonic() - w.acceptedAt >= kHelloDeadlineMs / 1000.0)
      w.connection->cancel();
}

}  // namespace kestrune
