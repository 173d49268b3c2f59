#include "server/ConnectionPool.h"

#include <QHash>
#include <QPointer>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>

#include "platform/Logging.h"

namespace kestrune {

ConnectionPool::ConnectionPool(QObject& owner, platform::Clock& clock) : owner_(owner), clock_(clock) {}

ConnectionPool::~ConnectionPool() {
  // Connections die with their owner; their end handling must not reach back into the pool.
  for (auto* c : owner_.findChildren<Connection*>(Qt::FindDirectChildrenOnly)) c->onCancelled = nullptr;
}

std::optional<std::string> ConnectionPool::listen(const QHostAddress& address, std::uint16_t port) {
  // iPads that reconnect all at once (or amid a flood) wait in the system's queue until
  // they are taken: a short queue drops their first try, which costs them a second.
  listener_.setListenBacklogSize(static_cast<int>(kMaxPendingEver));
  if (!listener_.listen(address, port)) return listener_.errorString().toStdString();
  listening_ = true;
  QObject::connect(&listener_, &QTcpServer::newConnection, &owner_, [this] { accept(); });
  QObject::connect(&listener_, &QTcpServer::acceptError, &owner_, [this](QAbstractSocket::SocketError) {
    // Some Qt versions stop listening after a failed accept: listen on a moment later.
    if (!acceptFailing_)
      logWarning(lcServer(), "a connection could not be accepted: " + listener_.errorString().toStdString());
    acceptFailing_ = true;
    QTimer::singleShot(kAcceptRetryMs, &owner_, [this] { listener_.resumeAccepting(); });
  });
  // Connections may take half the descriptors the process may hold: the rest is for
  // files, the buses and the libraries, which must never find none left.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    connectionBudget_ = std::min<std::size_t>(connectionBudget_, static_cast<std::size_t>(limit.rlim_cur) / 2);
  return std::nullopt;
}

std::uint16_t ConnectionPool::port() const { return listening_ ? listener_.serverPort() : 0; }

void ConnectionPool::accept() {
  while (QTcpSocket* socket = listener_.nextPendingConnection()) {
    acceptFailing_ = false;
    const QHostAddress address = socket->peerAddress();
    makeRoomFor(address);
    const double acceptedAt = clock_.monotonic();
    auto* c = new Connection(socket, acceptedAt, &owner_);
    pending_.push_back({c, address, acceptedAt});
    c->onMessage = [this](Connection& conn, const Message& m) {
      // Lines that arrived together with one that ended the connection find it closed:
      // nothing may pair, authorize or watch on a connection that is already gone.
      if (conn.isCancelled()) return;
      received.notify(conn, m);
      if (!conn.isCancelled()) watchIdle(conn);
    };
    c->onCancelled = [this](Connection& conn) { connectionEnded(conn); };
    // Precise timers: a coarse one may fire up to 5 % early or late.
    c->hello.setSingleShot(true);
    c->hello.setTimerType(Qt::PreciseTimer);
    QObject::connect(&c->hello, &QTimer::timeout, c, [this, c] { helloDeadline(*c); });
    c->hello.start(kHelloDeadlineMs);
    c->liveness.setSingleShot(true);
    c->liveness.setTimerType(Qt::PreciseTimer);
    QObject::connect(&c->liveness, &QTimer::timeout, c, [this, c] { livenessTick(*c); });
    c->start();
  }
}

void ConnectionPool::makeRoomFor(const QHostAddress& address) {
  auto sameAddress = [&](const Waiting& w) { return w.address.isEqual(address, QHostAddress::TolerantConversion); };
  for (;;) {
    const double now = clock_.monotonic();
    auto silent = [&](const Waiting& w) { return now - w.acceptedAt >= kSilentSeconds; };
    auto oldest = pending_.end();
    if (static_cast<std::size_t>(std::count_if(pending_.begin(), pending_.end(), sameAddress)) >= kMaxPendingPerAddress)
      oldest =
          std::find_if(pending_.begin(), pending_.end(), [&](const Waiting& w) { return sameAddress(w) && silent(w); });
    if (oldest == pending_.end() && pending_.size() >= kMaxPendingConnections)
      oldest = std::find_if(pending_.begin(), pending_.end(), silent);
    if (oldest == pending_.end() && pending_.size() >= std::min(kMaxPendingEver, connectionBudget_ - clients_.size())) {
      QHash<QHostAddress, std::size_t> counts;
      std::size_t most = 0;
      for (const auto& w : pending_) most = std::max(most, ++counts[w.address]);
      oldest =
          std::find_if(pending_.begin(), pending_.end(), [&](const Waiting& w) { return counts[w.address] == most; });
    }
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

// The liveness ticks of a connection come every kLivenessIntervalMs from its acceptance,
// but most of them could only find it alive: before its first ping, or within the idle
// limit of its last message. Only the first tick past that limit is waited for, so that
// an iPad pinging every few seconds costs no wake-up of its own. Each message moves it.
void ConnectionPool::watchIdle(Connection& c) {
  const auto due = firstIdleDropTick(c.lastActivity, c.lastTick, kLivenessIntervalMs / 1000.0);
  if (!due) {
    c.liveness.stop();
    return;
  }
  if (c.liveness.isActive() && *due == c.livenessDue) return;
  c.livenessDue = *due;
  c.liveness.start(std::max(0, static_cast<int>(std::ceil((*due - clock_.monotonic()) * 1000))));
}

void ConnectionPool::livenessTick(Connection& c) {
  const double t = clock_.monotonic();
  // This tick stands for the ones passed over, which came on time: it is late only when
  // it is itself (the computer slept or stalled on the way to it).
  constexpr double period = kLivenessIntervalMs / 1000.0;
  auto verdict = idleCheck(c.lastActivity, c.livenessDue - period, t);
  c.lastTick = t;
  c.lastActivity = verdict.lastActivity;
  if (verdict.cancel) {
    c.cancel();
    return;
  }
  watchIdle(c);
}

void ConnectionPool::connectionEnded(Connection& c) {
  std::erase_if(pending_, [&](const Waiting& w) { return w.connection == &c; });
  clients_.erase(std::remove(clients_.begin(), clients_.end(), &c), clients_.end());
  ended.notify(c);
}

bool ConnectionPool::admits(const std::string& deviceId) const {
  return clients_.size() < maxClients() ||
         std::any_of(clients_.begin(), clients_.end(), [&](const Connection* c) { return c->deviceId == deviceId; });
}

void ConnectionPool::authorize(Connection& c, const std::string& deviceId) {
  c.authorized = true;
  c.deviceId = deviceId;
  c.hello.stop();
  std::erase_if(pending_, [&](const Waiting& w) { return w.connection == &c; });
  // The newcomer joins first, so the list never runs empty while one iPad takes over
  // from its own older connection (which is most likely half-open after a network
  // change: the iPad gave up on it).
  clients_.push_back(&c);
  std::vector<Connection*> older;
  for (auto* other : clients_)
    if (other != &c && other->deviceId == deviceId) older.push_back(other);
  for (auto* other : older) other->cancel();
}

void ConnectionPool::broadcast(const Message& message) {
  if (clients_.empty()) return;
  // Encoded once, the same bytes for everyone. A failed send ends its connection and
  // takes it out of the list: walk a copy.
  const auto encoded = Connection::encode(message);
  auto targets = clients_;
  for (auto* c : targets) c->sendLine(encoded);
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
