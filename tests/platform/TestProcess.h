#pragma once
// Processes that one test starts and stops (on ChildProcess): a program in its own
// process group with extra environment and its output in a file; and a private D-Bus
// daemon.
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
#include "tests/platform/ChildProcess.h"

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

// A program in a process group of its own, with its standard output and error in a
// file (emptied first) or nowhere.
class TestProcess : public ChildProcess {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  TestProcess(std::vector<std::string> argv, const Environment& env = {}, std::filesystem::path output = {})
      : ChildProcess(std::move(argv), options(env, output)), output_(std::move(output)) {}

  // What the process wrote so far.
  std::string output() const {
    std::ifstream in(output_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  static ChildOptions options(const Environment& env, const std::filesystem::path& output) {
    ChildOptions o;
    for (const auto& [name, value] : env) o.env.push_back(name + "=" + value);
    o.log = output;
    o.truncateLog = true;
    o.ownGroup = true;
    o.stopGrace = std::chrono::milliseconds(3000);
    return o;
  }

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
    ChildOptions options;
    options.keepTestOutput = true;
    options.pipeOutput = true;
    options.ownGroup = true;
    daemon_ = ChildProcess(
        {"dbus-daemon", "--config-file=" + config_.string(), "--nofork", "--nopidfile", "--print-address=1"},
        std::move(options));
    if (daemon_.started()) address = daemon_.line(10000);
  }
  ~DBusDaemon() {
    daemon_.stop();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  DBusDaemon(const DBusDaemon&) = delete;
  DBusDaemon& operator=(const DBusDaemon&) = delete;

  std::string address;

 private:
  std::filesystem::path folder_, config_;
  ChildProcess daemon_;
};

}  // namespace kestrune::test
