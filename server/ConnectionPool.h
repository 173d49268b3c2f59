#pragma once
// The connection layer: the listener, the connections waiting for their hello (limited
// in all and per address, each with its deadline), the authorized iPads and the
// liveness check of every connection. It knows nothing of what the messages mean.
// Everything runs on the main thread.
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Subscribers.h"
#include "server/AcceptGuard.h"
#include "server/Connection.h"

namespace kestrune {

class ConnectionPool {
 public:
  // Connections that have not yet authorized, kept open at once, in all and from one
  // address. A newcomer beyond either limit is taken in and the oldest waiting
  // connection (of its address, when that limit is reached) that has been silent for
  // kSilentSeconds is closed to make room: an iPad says hello within moments, so a
  // flood of silent connections only ever pushes out its own, and iPads that reconnect
  // all at once (also from one address, behind a router) are all heard.
  static constexpr std::size_t kMaxPendingConnections = 16;
  static constexpr std::size_t kMaxPendingPerAddress = 4;
  static constexpr double kSilentSeconds = 2.0;
  // However young they are, no more than this many wait (fewer when the process may
  // hold few descriptors): beyond it the oldest of the address with the most waiting
  // connections goes.
  static constexpr std::size_t kMaxPendingEver = 256;
  // Authorized iPads, well below the descriptors the process may hold (and halved again
  // when the process may hold few) and far above a household's or an office's iPads. An
  // iPad (its device id) holds one connection: a newer hello replaces the older one.
  static constexpr std::size_t kMaxClients = 256;
  // Measured on the clock that counts through suspend.
  static constexpr int kHelloDeadlineMs = 10000;
  static constexpr int kLivenessIntervalMs = 3000;
  // After a failed accept the listener waits this long.
  static constexpr int kAcceptRetryMs = 100;

  // Connections are made children of owner.
  ConnectionPool(QObject& owner, platform::Clock& clock);
  ~ConnectionPool();
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // Gives the error text when the listener cannot be made.
  std::optional<std::string> listen(const QHostAddress& address, std::uint16_t port);
  std::uint16_t port() const;

  // Moves a waiting connection to the authorized iPads, ending the older connection
  // of the same device.
  void authorize(Connection& connection, const std::string& deviceId);
  // Whether an iPad with this device id may be authorized now: there is room, or it
  // replaces its own connection.
  bool admits(const std::string& deviceId) const;
  // Authorized connections at most: kMaxClients, or half the connection budget when the
  // process may hold few descriptors, so that there is always room for waiting ones.
  std::size_t maxClients() const { return std::min(kMaxClients, connectionBudget_ / 2); }
  const std::vector<Connection*>& clients() const { return clients_; }
  std::size_t pendingCount() const { return pending_.size(); }
  // Sends to every authorized iPad.
  void broadcast(const Message& message);
  // Ends every authorized connection.
  void cancelClients();
  // Timers stood still during a suspend: connections whose hello deadline passed go now.
  void dropOverdue();

  // A message arrived on a connection that is still open.
  platform::Subscribers<Connection&, const Message&> received;
  // A connection ended (it is already out of both lists).
  platform::Subscribers<Connection&> ended;

 private:
  struct Waiting {
    Connection* connection;
    QHostAddress address;
    double acceptedAt;  // platform::Clock::monotonic
  };

  void accept();
  void makeRoomFor(const QHostAddress& address);
  void helloDeadline(Connection& connection);
  void watchIdle(Connection& connection);
  void livenessTick(Connection& connection);
  void connectionEnded(Connection& connection);

  QObject& owner_;
  platform::Clock& clock_;
  // Connections held at most, waiting or authorized: fewer when the process may hold
  // few descriptors.
  std::size_t connectionBudget_ = kMaxPendingEver + kMaxClients;
  bool acceptFailing_ = false;  // said once until a connection is accepted again
  QTcpServer listener_;
  AcceptGuard acceptGuard_{listener_};
  bool listening_ = false;
  std::vector<Connection*> clients_;
  // Connections waiting for their hello, oldest first.
  std::vector<Waiting> pending_;
};

}  // namespace kestrune
