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
  QTimer liveness;

 private:
  void readAvailable();
  void finish();

  QPointer<QTcpSocket> socket_;
  std::string buffer_;
  bool cancelled_ = false;
  bool reading_ = false;
};

// Puts the listener's TCP options on an accepted socket: no delay, keepalive after 5 s
// idle with probes every 2 s and 3 probes, and a 10 s limit on unacknowledged data.
void applyLinkOptions(QTcpSocket& socket);

}  // namespace kestrune
