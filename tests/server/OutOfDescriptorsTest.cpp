// A process without a free descriptor refuses the newcomer and goes on accepting once
// descriptors are free again; it never stops listening and never aborts.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "server/ConnectionPool.h"
#include "testing/FakeClock.h"
#include "tests/QtWait.h"

namespace kestrune {
namespace {

using kestrune::testing::spinUntil;

// A client socket made before the descriptors run out, connected later.
int clientSocket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }

bool connectTo(int fd, std::uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
}

// True once the peer closed the connection (end of stream or reset).
bool closedByPeer(int fd) {
  char byte;
  ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

TEST(OutOfDescriptors, TheNewcomerIsRefusedAndTheListenerGoesOn) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  QObject owner;
  platform::FakeClock clock;
  ConnectionPool pool(owner, clock);
  ASSERT_FALSE(pool.listen(QHostAddress::LocalHost, 0));
  const int refused = clientSocket(), later = clientSocket();
  ASSERT_GE(refused, 0);
  ASSERT_GE(later, 0);

  // A low soft limit, then every descriptor under it taken.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, static_cast<rlim_t>(std::max(later, refused)) + 64);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> taken;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  ASSERT_EQ(errno, EMFILE);

  ASSERT_TRUE(connectTo(refused, pool.port()));
  EXPECT_TRUE(spinUntil([&] { return closedByPeer(refused); }));
  EXPECT_EQ(pool.pendingCount(), 0u);

  for (int fd : taken) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_TRUE(connectTo(later, pool.port()));
  EXPECT_TRUE(spinUntil([&] { return pool.pendingCount() == 1; }));
  ::close(refused);
  ::close(later);
}

}  // namespace
}  // namespace kestrune
