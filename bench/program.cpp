// The running program as a user runs it: `kestrune` without a display in a network
// namespace of its own (only loopback), one iPad paired with the code the program
// printed and connected, the live tick running. Reported as counters:
//   startup_ms  from the program's start to its "listening" log line (aim: under 300)
//   cpu_pct     processor time over 60 s idle with the iPad connected, in % of one core
//               (aim: under 0.1)
//   rss_mb      resident memory at the end (aim: under 40), shared library pages included
//   private_mb  the part of it that is the program's alone
// Needs root for the namespace; skipped otherwise. Runs the kestrune of the build folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "TestPaths.h"
#include "tests/TestSupport.h"
#include "tests/server/TestHost.h"

using namespace kestrune::testing;
using Clock = std::chrono::steady_clock;

namespace {

bool loopbackUp() {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  ifreq ifr{};
  std::snprintf(ifr.ifr_name, IFNAMSIZ, "lo");
  bool ok = ::ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
  ifr.ifr_flags |= IFF_UP;
  ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
  ::close(fd);
  return ok;
}

// Processor time of a process so far, in seconds.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), {});
  auto close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) stime = std::stod(field);
  }
  return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The sum of the named fields of the process's memory summary, in megabytes.
double memoryMegabytes(pid_t pid, std::initializer_list<const char*> fields) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  double kb = 0;
  for (std::string line; std::getline(in, line);)
    for (const char* f : fields)
      if (line.rfind(std::string(f) + ":", 0) == 0) kb += std::stod(line.substr(std::strlen(f) + 1));
  return kb / 1024.0;
}

double wallNow() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

// Reads what the child writes to one pipe, line by line, with a deadline.
class Lines {
 public:
  explicit Lines(int fd) : fd_(fd) { ::fcntl(fd_, F_SETFL, O_NONBLOCK); }
  ~Lines() { ::close(fd_); }
  // The next line matching the pattern (its first group), or "" after the deadline.
  std::string waitFor(const std::regex& pattern, double seconds) {
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
      std::size_t nl;
      while ((nl = buffer_.find('\n')) != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        std::smatch m;
        if (std::regex_search(line, m, pattern)) return m.size() > 1 ? m[1].str() : line;
      }
      if (Clock::now() > until) return "";
      char chunk[4096];
      ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n > 0)
        buffer_.append(chunk, static_cast<std::size_t>(n));
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  int fd_;
  std::string buffer_;
};

void BM_RunningProgram(benchmark::State& state) {
  if (::geteuid() != 0 || ::unshare(CLONE_NEWNET) != 0 || !loopbackUp()) {
    state.SkipWithError("needs root and network namespaces");
    return;
  }
  TempFolder home;
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return state.SkipWithError("no pipes");
  const std::string script = std::string(KESTRUNE_SOURCE_DIR) + "/bench/support/program_session.sh";
  const std::string program = std::string(KESTRUNE_BINARY_DIR) + "/kestrune";
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    ::execlp("bash", "bash", script.c_str(), program.c_str(), home.path().c_str(), nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Lines stdoutLines(out[0]), stderrLines(err[0]);

  double startup = 0, cpu = 0, rss = 0, own = 0;
  pid_t pid = 0;
  for (auto _ : state) {
    pid = std::stoi("0" + stderrLines.waitFor(std::regex("^pid (\\d+)"), 20));
    double started = std::stod("0" + stderrLines.waitFor(std::regex("^start ([0-9.]+)"), 20));
    std::string port = stderrLines.waitFor(std::regex("listening for iPads on port (\\d+)"), 20);
    startup = (wallNow() - started) * 1000;
    std::string code =
        stdoutLines.waitFor(std::regex("^([A-Za-z0-9]{4}-[A-Za-z0-9]{4}-[A-Za-z0-9]{4}-[A-Za-z0-9]{4})$"), 20);
    if (pid == 0 || port.empty() || code.empty()) {
      state.SkipWithError("the program did not start, listen or print a code");
      break;
    }
    Client ipad(static_cast<std::uint16_t>(std::stoi(port)));
    ipad.send({{"type", "hello"}, {"deviceId", "bench-ipad"}, {"name", "Bench iPad"}, {"code", code}});
    bool paired = false;
    for (int i = 0; i < 20 && !paired; ++i)
      if (auto m = ipad.next(1)) paired = (*m)["type"] == "paired";
    if (!paired) {
      state.SkipWithError("the iPad did not pair");
      break;
    }
    // Settle, then measure a quiet minute; the iPad pings as a real one does.
    for (int i = 0; i < 4; ++i) {
      ipad.send({{"type", "ping"}});
      while (ipad.next(0.5)) {
      }
    }
    double before = cpuSeconds(pid);
    auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(60)) {
      ipad.send({{"type", "ping"}});
      while (ipad.next(0.5)) {
      }
      std::this_thread::sleep_for(std::chrono::seconds(4));
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    cpu = (cpuSeconds(pid) - before) / seconds * 100;
    rss = memoryMegabytes(pid, {"Rss"});
    own = memoryMegabytes(pid, {"Private_Clean", "Private_Dirty"});
  }
  if (pid > 0) ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  state.counters["startup_ms"] = startup;
  state.counters["cpu_pct"] = cpu;
  state.counters["rss_mb"] = rss;
  state.counters["private_mb"] = own;
}
BENCHMARK(BM_RunningProgram)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
