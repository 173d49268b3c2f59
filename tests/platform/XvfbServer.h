#pragma once
// A private X server for one test: Xvfb on a display number it picks itself (-displayfd),
// ready once a client can connect, stopped and reaped when the object goes. `display` stays empty when Xvfb is missing
// or does not come up; the test then skips.
#include <chrono>
#include <csignal>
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
    // When many tests start and stop X servers at once, a new one may be handed a
    // number whose socket an ending one still holds, and then takes no connection: it
    // counts only once a client can connect, and otherwise the next one is tried.
    for (int attempt = 0; attempt < 3 && display.empty(); ++attempt) {
      std::string number = start();
      if (!number.empty() && accepts("/tmp/.X11-unix/X" + number))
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
  std::string start() {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      ::setpgid(0, 0);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "320x240x24",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      return {};
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (::poll(&p, 1, kestrune::testing::scaledMs(30000)) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    ::close(fds[0]);
    return number;
  }
  static bool accepts(const std::string& path) {
    const auto until = std::chrono::steady_clock::now() + kestrune::testing::scaled(std::chrono::seconds(10));
    do {
      int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      path.copy(address.sun_path, sizeof address.sun_path - 1);
      const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      if (fd >= 0) ::close(fd);
      if (connected) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return false;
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
