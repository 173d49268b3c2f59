#include <chrono>

#include "actions/ProcessRunner.h"
#include "selfcheck/SelfCheck.h"

using namespace kestrune::selfcheck;
using kestrune::actions::runProcess;

// The process runner: a lock seen while a tool runs stops it well before its limit, and
// a tool that ends in time gives its status.
KESTRUNE_SELFCHECK_GROUP(161, processRunnerChecks) {
  auto started = std::chrono::steady_clock::now();
  auto stopped = runProcess("/bin/sleep", {"8"}, [] { return true; }, 20);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  check(!stopped.has_value());
  check(took.count() < 3.0);

  auto finished = runProcess("/usr/bin/true", {}, [] { return false; }, 5);
  check(finished.has_value());
  expectEqual(*finished, 0);
}
