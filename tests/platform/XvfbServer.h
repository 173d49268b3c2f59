#pragma once
// A private X server for one test, ready once a client can connect, stopped and reaped
// when the object goes. `display` stays empty when Xvfb is missing or does not come up;
// the test then skips.
#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/TestSupport.h"

namespace kestrune::test {

class XvfbServer {
 public:
  XvfbServer() {
    // Xvfb left to pick a number (-displayfd alone) takes the lowest free one, often one
    // that an ending server has just let go while it still removes its socket, which
    // then takes the new server's socket with it (seen with many X servers started and
    // stopped at once). A random number from a wide range is almost never one just let
    // go; the server reports on the pipe once it is ready, and a client must connect.
    std::random_device random;
    for (int attempt = 0; attempt < 5 && display.empty(); ++attempt) {
      const std::string number = std::to_string(100 + random() % 30000);
      if (start(number) == number && accepts("/tmp/.X11-unix/X" + number))
        display = ":" + number;
      else
        stop();
    }
  }
  ~XvfbServer() { stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  std::string display;

 private:
  std::string start(const std::string& number) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const std::string fd = std::to_string(fds[1]);
    const std::string name = ":" + number;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      ::setpgid(0, 0);
      ::execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0",
               "320x240x24", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      return {};
    }
    std::string reported;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (::poll(&p, 1, kestrune::testing::scaledMs(30000)) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
      reported += c;
    ::close(fds[0]);
    return reported;
  }
  // True once the server answers an X connection set-up on its socket: it then takes
  // clients. (The server runs with -noreset: otherwise the end of this first client
  // would make it reset, refusing the test's own clients meanwhile.)
  static bool accepts(const std::string& path) {
    const auto until = std::chrono::steady_clock::now() + kestrune::testing::scaled(std::chrono::seconds(10));
    do {
      if (answersSetup(path)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return false;
  }
  static bool answersSetup(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bool ok = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      // Little-endian, protocol 11.0, no authorization.
      const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      unsigned char answer = 0;
      pollfd p{fd, POLLIN, 0};
      ok = ::write(fd, setup, sizeof setup) == static_cast<ssize_t>(sizeof setup) &&
           ::poll(&p, 1, kestrune::testing::scaledMs(5000)) > 0 && ::read(fd, &answer, 1) == 1 && answer == 1;
    }
    ::close(fd);
    return ok;
  }
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status;
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
};

}  // namespace kestrune::test
