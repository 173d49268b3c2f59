#pragma once
// One iPad's TCP connection: the receive loop that cuts the byte stream into message
// lines, the sending of one message as one line, and the per-connection record the
// server keeps (authorization and idle clocks). Everything runs on the main thread.
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/Deps.h"

namespace kestrune {

class Connection : public QObject {
  Q_OBJECT

 public:
  static constexpr std::size_t kReadChunk = 65536;
  static constexpr std::size_t kBufferLimit = 1048576;
  // Lines handed to the decoder in one turn of the event loop; the rest wait for the
  // next turn, so a peer that floods lines cannot starve the other connections.
  static constexpr std::size_t kLinesPerTurn = 64;
  // Output waiting to be sent: lines stay in the connection's own queue (where a newer
  // deck or live state can still replace an older one) until the turn of the event loop
  // that queued them is over; then what was queued goes to the system in one call, and
  // what the system does not take waits in the socket, which is given more only while
  // it holds less than kHandOver bytes. More than outputCap() bytes not yet sent close
  // the connection: the iPad is not reading, and it resyncs when it reconnects.
  static constexpr std::size_t kHandOver = 65536;
  static constexpr std::size_t kMinOutputCap = 4 * 1048576;
  static constexpr std::size_t kLargestLinesKept = 4;

  // Takes over the socket (made its child) and sets its TCP options.
  Connection(QTcpSocket* socket, double acceptedAt, QObject* parent = nullptr);
  ~Connection() override;

  // Called once per decoded message, in line order.
  std::function<void(Connection&, const Message&)> onMessage;
  // Called once, when the connection ends for whatever reason.
  std::function<void(Connection&)> onCancelled;

  // Starts reading; messages already waiting are handled now.
  void start();
  // What a line is: a newer deck or live state makes an older one not yet sent
  // pointless.
  enum class Kind { Other, Deck, Live };
  // A message encoded once, to go alike to many connections (a broadcast): they all
  // queue the same bytes.
  struct Encoded {
    std::shared_ptr<const std::string> line;
    Kind kind;
  };
  static Encoded encode(const Message& message);

  // Sends one line; a failed send cancels the connection.
  void sendLine(const Message& message);
  void sendLine(const Encoded& encoded);
  // Sends one line, then closes the connection once it has gone out.
  void sendLineThenClose(const Message& message);
  // Ends the connection at once. Safe to call more than once and from a handler.
  void cancel();
  bool isCancelled() const { return cancelled_; }
  // Bytes given to sendLine that have not gone out to the system yet.
  std::size_t unsentBytes() const;
  std::size_t outputCap() const;

  // The per-connection record.
  bool authorized = false;
  std::string deviceId;  // of the hello that authorized it
  std::optional<double> lastActivity;
  double lastTick = 0;
  QTimer hello;  // the hello deadline, while not authorized
  // The next liveness tick that could drop the connection, and when it is due (on the
  // clock of lastTick).
  QTimer liveness;
  double livenessDue = 0;

 private:
  struct Queued {
    Kind kind;
    std::shared_ptr<const std::string> line;
  };

  void readAvailable();
  void turn();
  void peerClosed();
  void queue(std::shared_ptr<const std::string> line, Kind kind);
  void sendQueued();
  // Sends what every connection of this thread queued in the last turn.
  static void sendDue();
  void postSendDue();
  void handOver();
  void finish();

  QPointer<QTcpSocket> socket_;
  std::string buffer_;
  bool cancelled_ = false;
  bool reading_ = false;
  bool turnQueued_ = false;  // lines are left for the next turn of the event loop
  bool peerClosed_ = false;  // the rest is handled, then the connection ends
  bool sendQueued_ = false;  // due: the queued lines go out once this turn is over
  std::deque<Queued> outbox_;
  std::size_t outboxBytes_ = 0;
  std::size_t largestLine_ = 0;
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
