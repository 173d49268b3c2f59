#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "actions/ProcessRunner.h"
#include "model/Log.h"

using kestrune::actions::launchTool;
using kestrune::actions::LockCheck;
using kestrune::actions::runProcess;
namespace fs = std::filesystem;

namespace {

struct RunCase {
  const char* name;
  std::string path;
  std::vector<std::string> arguments;
  LockCheck isLocked;
  double limit;
  std::optional<int> expected;
};

TEST(ProcessRunner, ResultOfEachWayAToolCanEnd) {
  const LockCheck never = [] { return false; };
  const LockCheck always = [] { return true; };
  const std::vector<RunCase> cases = {
      {"success", "/usr/bin/true", {}, never, 5, 0},
      {"no lock question", "/usr/bin/true", {}, nullptr, 5, 0},
      {"exit status", "/bin/sh", {"-c", "exit 3"}, never, 5, 3},
      {"ended by a signal", "/bin/sh", {"-c", "kill -TERM $$"}, never, 5, 128 + 15},
      // Arguments reach the tool untouched: no shell splits or expands them.
      {"argument kept whole", "/bin/sh", {"-c", "test \"$1\" = 'a b;$x*'", "sh", "a b;$x*"}, never, 5, 0},
      {"missing tool", "/nonexistent/tool", {}, never, 5, std::nullopt},
      {"not executable", "/etc/hostname", {}, never, 5, std::nullopt},
      {"time runs out", "/bin/sleep", {"30"}, never, 0.3, std::nullopt},
      {"locked", "/bin/sleep", {"30"}, always, 20, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runProcess(c.path, c.arguments, c.isLocked, c.limit), c.expected) << c.name;
  }
}

TEST(ProcessRunner, LockIsAskedEveryTenthPoll) {
  int asked = 0;
  auto result = runProcess(
      "/bin/sleep", {"30"}, [&] { return ++asked == 2; }, 20);
  EXPECT_EQ(result, std::nullopt);
  EXPECT_EQ(asked, 2);
}

// A process counts as running unless it is gone or only a zombie waiting for its parent.
bool isRunning(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// A killed process may take a moment to finish dying once the signal is sent.
bool stopsRunning(int pid) {
  for (int i = 0; i < 500; ++i) {
    if (!isRunning(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::vector<int> readPids(const fs::path& file) {
  std::ifstream in(file);
  std::vector<int> pids;
  for (int pid; in >> pid;) pids.push_back(pid);
  return pids;
}

// A child that ignores the stop request, and a tool it started that ignores it too, are
// both gone when the runner returns, whether the time ran out or the Mac locked.
TEST(ProcessRunner, StoppedChildLeavesNothingRunning) {
  auto dir = fs::temp_directory_path() / ("kestrune-runner-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string script =
      "trap '' TERM; sleep 60 & echo $! > \"$1\"; echo $$ >> \"$1\"; "
      "while :; do sleep 1; done";
  struct StopCase {
    const char* name;
    LockCheck isLocked;
    double limit;
  };
  const std::vector<StopCase> cases = {
      {"time runs out", nullptr, 0.5},
      {"locked", [] { return true; }, 20},
  };
  for (const auto& c : cases) {
    auto pidFile = dir / "pids";
    fs::remove(pidFile);
    EXPECT_EQ(runProcess("/bin/sh", {"-c", script, "sh", pidFile.string()}, c.isLocked, c.limit), std::nullopt)
        << c.name;
    auto pids = readPids(pidFile);
    ASSERT_EQ(pids.size(), 2u) << c.name;
    for (int pid : pids) EXPECT_TRUE(stopsRunning(pid)) << c.name << " pid " << pid;
  }
  fs::remove_all(dir);
}

// A tool started without waiting is still reaped when it ends: no zombie stays behind.
TEST(ProcessRunner, LaunchedToolIsReapedAndAFailureLogged) {
  auto dir = fs::temp_directory_path() / ("kestrune-launch-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto pidFile = dir / "pid";
  launchTool("/bin/sh", {"-c", "echo $$ > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"", "sh", pidFile.string()});
  bool gone = false;
  for (int i = 0; i < 500 && !gone; ++i) {
    auto pids = readPids(pidFile);
    gone = pids.size() == 1 && !fs::exists("/proc/" + std::to_string(pids[0]));
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone);
  fs::remove_all(dir);

  std::vector<std::string> lines;
  kestrune::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
  launchTool("/nonexistent/tool", {"x"});
  kestrune::setLogSink(nullptr);
  EXPECT_EQ(lines, std::vector<std::string>{"/nonexistent/tool failed: No such file or directory"});
}

}  // namespace
