#pragma once
// Processes that one test starts and stops: a program in its own process group with
// extra environment and its output in a file, stopped (SIGTERM, then SIGKILL) and
// reaped by pid when the object goes; and a private D-Bus daemon.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/TestSupport.h"

namespace kestrune::test {

// Polls the condition every 20 ms until it holds or the time is up; gives its last value.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(10000),
                       const std::function<void()>& between = nullptr) {
  auto deadline = std::chrono::steady_clock::now() + kestrune::testing::scaled(limit);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (between) between();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class TestProcess {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  TestProcess(std::vector<std::string> argv, const Environment& env = {}, std::filesystem::path output = {})
      : output_(std::move(output)) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
      int fd = ::open(output_.empty() ? "/dev/null" : output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
      }
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
  }
  ~TestProcess() { stop(); }
  TestProcess(const TestProcess&) = delete;
  TestProcess& operator=(const TestProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running() {
    if (pid_ <= 0) return false;
    int status;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    return true;
  }
  // What the process wrote so far.
  std::string output() const {
    std::ifstream in(output_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    ::kill(pid_, SIGTERM);
    if (!eventually([this] { return !running(); }, std::chrono::milliseconds(3000))) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      int status;
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::filesystem::path output_;
};

// A private message bus, stopped when the object goes. It starts no service on demand
// (unlike the session configuration, which would start the desktop's own services
// installed on this machine): a test starts every service it wants itself.
class DBusDaemon {
 public:
  DBusDaemon() {
    char folder[] = "/tmp/kestrune-bus-XXXXXX";
    if (!::mkdtemp(folder)) return;
    folder_ = folder;
    config_ = folder_ / "bus.conf";
    std::ofstream(config_) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:dir="
                           << folder_.string()
                           << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                              "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                              "<allow own=\"*\"/></policy></busconfig>\n";
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      ::setpgid(0, 0);
      std::string fd = "--print-address=" + std::to_string(fds[1]);
      std::string config = "--config-file=" + config_.string();
      ::execlp("dbus-daemon", "dbus-daemon", config.c_str(), "--nofork", "--nopidfile", fd.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (pid_ > 0 && ::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') address += c;
    ::close(fds[0]);
  }
  ~DBusDaemon() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  DBusDaemon(const DBusDaemon&) = delete;
  DBusDaemon& operator=(const DBusDaemon&) = delete;

  std::string address;

 private:
  pid_t pid_ = -1;
  std::filesystem::path folder_, config_;
};

}  // namespace kestrune::test
