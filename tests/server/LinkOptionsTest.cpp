// The TCP options every accepted connection carries, read back from the socket.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "server/Connection.h"

namespace kestrune {
namespace {

// The return code of getsockopt is not looked at: a failed read leaves value at -1, which none of
// the expected values equals.
int option(int fd, int level, int name) {
  int value = -1;
  socklen_t size = sizeof value;
  getsockopt(fd, level, name, &value, &size);
  return value;
}

TEST(LinkOptions, AcceptedSocketsCarryThem) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  QTcpServer listener;
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
  QTcpSocket client;
  // Listening on port 0 lets the system pick a free port, so the client has to ask the listener
  // for it.
  client.connectToHost(QHostAddress::LocalHost, listener.serverPort());
  ASSERT_TRUE(listener.waitForNewConnection(3000));
  QTcpSocket* accepted = listener.nextPendingConnection();
  ASSERT_NE(accepted, nullptr);
  applyLinkOptions(*accepted);
  int fd = static_cast<int>(accepted->socketDescriptor());
  // Keepalive times are in seconds, TCP_USER_TIMEOUT in milliseconds. A silent peer gets its first
  // probe after 5 s, then 3 probes 2 s apart: about 11 s.
  struct Case {
    int level, name, expected;
  } cases[] = {
      {IPPROTO_TCP, TCP_NODELAY, 1},   {SOL_SOCKET, SO_KEEPALIVE, 1}, {IPPROTO_TCP, TCP_KEEPIDLE, 5},
      {IPPROTO_TCP, TCP_KEEPINTVL, 2}, {IPPROTO_TCP, TCP_KEEPCNT, 3}, {IPPROTO_TCP, TCP_USER_TIMEOUT, 10000},
  };
  for (const auto& c : cases) EXPECT_EQ(option(fd, c.level, c.name), c.expected) << "option " << c.name;
}

}  // namespace
}  // namespace kestrune
