#pragma once
// The one way this program starts other programs: directly (never through a shell unless
// the caller names one as the program), each child in its own process group, with a time
// limit after which the group gets SIGTERM and, a second later, SIGKILL; every child is
// reaped, none is left as a zombie.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::platform {

struct ProcessSpec {
  std::string program;  // a path, or a name looked up in PATH
  std::vector<std::string> arguments;
  std::optional<std::string> workingFolder;
  // Extra or replaced environment variables.
  std::vector<std::pair<std::string, std::string>> environment;
  // Seconds before the group is stopped; 0 or less: no limit.
  double timeLimit = 0;
  // Asked about every half second while waiting; true stops the group as the time limit
  // would. Empty: never asked.
  std::function<bool()> shouldStop;
  // Keep at most this many bytes of standard error (the last ones); 0: discard it.
  std::size_t keepErrorBytes = 0;
};

struct ProcessOutcome {
  bool started = false;
  // The exit status; a child ended by a signal gives 128 + the signal number. Nothing
  // when it was not started or was stopped.
  std::optional<int> status;
  bool stopped = false;    // stopped by the time limit or shouldStop
  std::string errorText;   // the kept end of standard error
  std::string startError;  // why it could not be started
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Starts the program and waits for it. Blocks: never on the main thread.
  virtual ProcessOutcome run(const ProcessSpec& spec) = 0;
  // Starts the program detached (its own session; it may outlive this program) and
  // returns at once. Gives the reason when it could not be started.
  virtual std::optional<std::string> launchDetached(const ProcessSpec& spec) = 0;
};

}  // namespace kestrune::platform
