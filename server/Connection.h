#pragma once
// One iPad's TCP connection: the receive loop that cuts the byte stream into message
// lines, the sending of one message as one line, and the per-connection record the
// server keeps (authorization and idle clocks). Everything runs on the main thread.
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "server/Deps.h"

namespace kestrune {

class Connection : public QObject {
  Q_OBJECT

 public:
  static constexpr std::size_t kReadChunk = 65536;
  static constexpr std::size_t kBufferLimit = 1048576;

  // Takes over the socket (made its child) and sets its TCP options.
  Connection(QTcpSocket* socket, double acceptedAt, QObject* parent = nullptr);
  ~Connection() override;

  // Called once per decoded message, in line order.
  std::function<void(Connection&, const Message&)> onMessage;
  // Called once, when the connection ends for whatever reason.
  std::function<void(Connection&)> onCancelled;

  // Starts reading; messages already waiting are handled now.
  void start();
  // Sends one line; a failed send cancels the connection.
  void sendLine(const Message& message);
  // Sends one line, then closes the connection once it has gone out.
  void sendLineThenClose(const Message& message);
  // Ends the connection at once. Safe to call more than once and from a handler.
  void cancel();
  bool isCancelled() const { return cancelled_; }

  // The per-connection record.
  bool authorized = false;
  std::optional<double> lastActivity;
  double lastTick = 0;
  QTimer hello;  // the hello deadline, while not authorized
  QTimer liveness;

 private:
  void readAvailable();
  void finish();

  QPointer<QTcpSocket> socket_;
  std::string buffer_;
  bool cancelled_ = false;
  bool reading_ = false;
};

// The TCP options of every connection: small interactive lines go out at once, and a
// vanished iPad shows up as a failed connection within seconds.
struct LinkParameters {
  bool noDelay = true;
  bool keepalive = true;
  int keepaliveIdleSeconds = 5;
  int keepaliveIntervalSeconds = 2;
  int keepaliveCount = 3;
  int userTimeoutSeconds = 10;  // unacknowledged data is given up after this long
};
LinkParameters linkParameters();

// Puts the options on an accepted socket.
void applyLinkOptions(QTcpSocket& socket, const LinkParameters& options = linkParameters());

}  // namespace kestrune
