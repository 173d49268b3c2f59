#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/PosixProcessRunner.h"
#include "tests/TestSupport.h"

using kestrune::platform::PosixProcessRunner;
using kestrune::platform::ProcessSpec;
namespace fs = std::filesystem;

namespace {

using LockCheck = std::function<bool()>;

// A waited-for run: the exit status, or nothing when it could not start or was stopped.
std::optional<int> runProcess(const std::string& path, const std::vector<std::string>& arguments,
                              const LockCheck& isLocked, double limit) {
  ProcessSpec spec;
  spec.program = path;
  spec.arguments = arguments;
  spec.shouldStop = isLocked;
  spec.timeLimit = limit;
  auto outcome = PosixProcessRunner().run(spec);
  EXPECT_EQ(outcome.started && !outcome.status, outcome.stopped);
  return outcome.status;
}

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
  for (int i = 0; i < kestrune::testing::scaledMs(1000); ++i) {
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

// A detached program runs on its own: this process is left with no child to reap, so
// none stays behind as a zombie. A program that cannot start gives the reason.
TEST(ProcessRunner, DetachedProgramLeavesNoChildAndAFailureIsReported) {
  auto dir = fs::temp_directory_path() / ("kestrune-launch-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto pidFile = dir / "pid";
  ProcessSpec spec;
  spec.program = "/bin/sh";
  spec.arguments = {"-c", "echo $$ > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"", "sh", pidFile.string()};
  EXPECT_EQ(PosixProcessRunner().launchDetached(spec), std::nullopt);
  bool ran = false;
  for (int i = 0; i < kestrune::testing::scaledMs(1000) && !ran; ++i) {
    ran = readPids(pidFile).size() == 1;
    if (!ran) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ran);
  siginfo_t info{};
  EXPECT_EQ(::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT), -1);
  EXPECT_EQ(errno, ECHILD);
  fs::remove_all(dir);

  spec.program = "/nonexistent/tool";
  EXPECT_EQ(PosixProcessRunner().launchDetached(spec), "the program \"/nonexistent/tool\" was not found");
}

// Standard error's end is kept, the environment and working folder reach the child, and
// a time limit of 0 means none.
TEST(ProcessRunner, ErrorTailEnvironmentAndFolder) {
  ProcessSpec spec;
  spec.program = "sh";  // looked up in PATH
  spec.arguments = {"-c", "printf '%s' \"$KESTRUNE_X\" >&2; pwd >&2; head -c 5000 /dev/zero | tr '\\0' y >&2"};
  spec.environment = {{"KESTRUNE_X", "a b"}};
  spec.workingFolder = "/";
  spec.keepErrorBytes = 4096;
  auto outcome = PosixProcessRunner().run(spec);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.errorText, std::string(4096, 'y'));

  spec.arguments = {"-c", "printf '%s|' \"$KESTRUNE_X\" >&2; pwd >&2"};
  outcome = PosixProcessRunner().run(spec);
  EXPECT_EQ(outcome.errorText, "a b|/\n");
  EXPECT_FALSE(outcome.stopped);

  spec.keepErrorBytes = 0;
  outcome = PosixProcessRunner().run(spec);
  EXPECT_EQ(outcome.errorText, "");
  EXPECT_EQ(outcome.status, 0);

  spec.workingFolder = "/nonexistent/folder";
  outcome = PosixProcessRunner().run(spec);
  EXPECT_FALSE(outcome.started);
  EXPECT_FALSE(outcome.startError.empty());
}

}  // namespace
