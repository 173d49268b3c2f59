#pragma once
// Drives kestrune-testhost as a child process (test::ChildProcess, its standard input and
// output piped) and talks to it as iPads do, over real TCP connections to 127.0.0.1.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include "TestPaths.h"
#include "tests/TestSupport.h"
#include "tests/platform/ChildProcess.h"

namespace kestrune::testing {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

inline double secondsLeft(Clock::time_point until) {
  return std::chrono::duration<double>(until - Clock::now()).count();
}

// Waits for fd to become readable; false on timeout.
inline bool waitReadable(int fd, Clock::time_point until) {
  for (;;) {
    double left = secondsLeft(until);
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left * 1000) + 1);
    if (r > 0) return true;
    if (r == 0) return false;
  }
}

class TestHost {
 public:
  explicit TestHost(const std::filesystem::path& dataDir, std::string exe = defaultExe())
      : TestHost(dataDir, {}, {}, std::move(exe)) {}
  // With more arguments (such as "--real keys") and more environment for the host, and
  // its standard error written to `errorFile` when one is named.
  TestHost(const std::filesystem::path& dataDir, const std::vector<std::string>& args,
           const std::vector<std::pair<std::string, std::string>>& env, std::string exe = defaultExe(),
           const std::filesystem::path& errorFile = {}) {
    std::vector<std::string> words = {exe, "--data", dataDir.string()};
    words.insert(words.end(), args.begin(), args.end());
    test::ChildOptions options;
    for (const auto& [name, value] : env) options.env.push_back(name + "=" + value);
    options.log = errorFile;
    options.truncateLog = true;
    options.keepTestOutput = errorFile.empty();
    options.pipeInput = options.pipeOutput = true;
    host_ = test::ChildProcess(std::move(words), std::move(options));
    signal(SIGPIPE, SIG_IGN);
    if (auto line = waitFor("port ", 30)) port = static_cast<std::uint16_t>(std::stoi(line->substr(5)));
  }
  ~TestHost() {
    command("quit");
    host_.wait(std::chrono::milliseconds(1000));
  }

  void command(const std::string& line) { host_.write(line + "\n"); }

  // The next output line (after the last one matched) that starts with prefix.
  std::optional<std::string> waitFor(const std::string& prefix, double seconds = 10) {
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(kestrune::testing::scaledSeconds(seconds)));
    for (;;) {
      for (; cursor_ < lines.size(); ++cursor_)
        if (lines[cursor_].rfind(prefix, 0) == 0) return lines[cursor_++];
      if (!readMore(until)) return std::nullopt;
    }
  }
  // True once a line printed at index from or later starts with prefix, whatever other
  // waits matched meanwhile; the cursor stays.
  bool seenSince(std::size_t from, const std::string& prefix, double seconds = 10) {
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(kestrune::testing::scaledSeconds(seconds)));
    for (std::size_t i = from;;) {
      for (; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return true;
      if (!readMore(until)) return false;
    }
  }
  // Skips everything printed so far.
  void skipOutput() {
    while (readMore(Clock::now() + std::chrono::milliseconds(50))) {
    }
    cursor_ = lines.size();
  }

  std::string code() {
    command("pair");
    auto line = waitFor("code ");
    return line ? line->substr(5) : std::string();
  }

  std::uint16_t port = 0;
  std::vector<std::string> lines;
  int pid() const { return static_cast<int>(host_.pid()); }

  static std::string defaultExe() {
#ifdef KESTRUNE_BINARY_DIR
    return std::string(KESTRUNE_BINARY_DIR) + "/kestrune-testhost";
#else
    // Beside the running program.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kestrune-testhost").string();
#endif
  }

 private:
  bool readMore(Clock::time_point until) {
    if (!host_.readSome(pending_, until)) return false;
    std::size_t nl;
    while ((nl = pending_.find('\n')) != std::string::npos) {
      lines.push_back(pending_.substr(0, nl));
      pending_.erase(0, nl + 1);
    }
    return true;
  }

  test::ChildProcess host_;
  std::string pending_;
  std::size_t cursor_ = 0;
};

class Client {
 public:
  // Connects to the server on 127.0.0.1; from is the source address, any address of the
  // loopback network 127.0.0.0/8 (the system picks 127.0.0.1 when there is none). A
  // receive buffer size other than 0 stands for an iPad that reads slowly: little of
  // what it does not read fits on its side.
  explicit Client(std::uint16_t port, const char* from = nullptr, int receiveBuffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (from) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      local.sin_port = 0;
      ::inet_pton(AF_INET, from, &local.sin_addr);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return connected_; }

  void sendRaw(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }
  void send(const Json& message) { sendRaw(message.dump() + "\n"); }
  // Sends what fits within the given time; false when the time ran out first or the
  // server closed the connection (isClosed() tells).
  bool sendWithin(const std::string& bytes, double seconds) {
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      pollfd p{fd_, POLLOUT, 0};
      double left = secondsLeft(until);
      if (left <= 0 || ::poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) return false;
      ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      if (n <= 0) {
        closed_ = true;
        return false;
      }
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  // The next message line; nothing on timeout or when the server closed.
  std::optional<Json> next(double seconds = 3) {
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
      auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        auto j = Json::parse(line, nullptr, false);
        if (j.is_discarded()) return Json{{"type", "<bad line>"}, {"line", line}};
        return j;
      }
      if (closed_ || !fill(until)) return std::nullopt;
    }
  }
  // The next message of the given type, skipping others (and "live" broadcasts).
  std::optional<Json> nextOfType(const std::string& type, double seconds = 3) {
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
      auto m = next(secondsLeft(until));
      if (!m) return std::nullopt;
      if ((*m)["type"] == type) return m;
    }
  }
  // Skips to the next line that contains marker (such as "\"type\":\"deck\""), decoding
  // none: for benchmarks, where decoding every line would be most of what they measure.
  // False on timeout or when the server closed. The line goes to *line when one is given.
  bool skipToLineWith(std::string_view marker, double seconds = 3, std::string* line = nullptr) {
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
      std::size_t start = 0, nl;
      while ((nl = buffer_.find('\n', start)) != std::string::npos) {
        std::string_view candidate(buffer_.data() + start, nl - start);
        start = nl + 1;
        if (candidate.find(marker) != std::string_view::npos) {
          if (line) line->assign(candidate);
          buffer_.erase(0, start);
          return true;
        }
      }
      buffer_.erase(0, start);
      if (closed_ || !fill(until)) return false;
    }
  }
  // The types of every message that arrives within the given time.
  std::vector<std::string> typesWithin(double seconds) {
    std::vector<std::string> out;
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (auto m = next(secondsLeft(until))) out.push_back((*m)["type"]);
    return out;
  }
  // The types of the messages up to and including the first of the given type.
  std::vector<std::string> typesUntil(const std::string& type, double seconds = 5) {
    std::vector<std::string> out;
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (auto m = next(secondsLeft(until))) {
      out.push_back((*m)["type"]);
      if (out.back() == type) break;
    }
    return out;
  }
  // Reads at most maxBytes, waiting up to the given time for the first of them, as a
  // slow reader does; they are kept for next(). The number of bytes read.
  std::size_t readSome(std::size_t maxBytes, double seconds = 0) {
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    if (closed_ || (seconds > 0 ? !waitReadable(fd_, until) : false)) return 0;
    std::string chunk(maxBytes, '\0');
    ssize_t n = ::recv(fd_, chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) closed_ = true;
    if (n <= 0) return 0;
    buffer_.append(chunk.data(), static_cast<std::size_t>(n));
    return static_cast<std::size_t>(n);
  }
  // True when the server closes the connection within the given time.
  bool closedWithin(double seconds) {
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!closed_) {
      buffer_.clear();
      if (!fill(until)) return closed_;
    }
    return true;
  }
  bool isClosed() const { return closed_; }

 private:
  bool fill(Clock::time_point until) {
    if (!waitReadable(fd_, until)) return false;
    char buf[65536];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    buffer_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  std::string buffer_;
};

inline Json hello(const std::string& deviceId) {
  return Json{{"type", "hello"}, {"deviceId", deviceId}, {"name", "Test iPad"}};
}

inline std::string lowerCase(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace kestrune::testing
