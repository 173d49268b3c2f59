#pragma once
// Runs a command-line tool as a child process and waits for it, with a time limit and
// an optional lock question. The tool is started directly (no shell): every argument
// reaches it exactly as given.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::actions {

// Answers true while the Mac is locked or asleep. An empty function means "never ask".
using LockCheck = std::function<bool()>;

// How often the runner looks at the child, and how many looks pass between two lock
// questions (so the lock is asked every half second).
inline constexpr double processPollSeconds = 0.05;
inline constexpr int processPollsPerLockCheck = 10;
// After the polite stop request, how long a child may take to end before it is killed.
inline constexpr double processStopGraceSeconds = 1.0;

// Starts `path` with `arguments` and waits. Gives the tool's exit status when it ends
// within `timeLimit` seconds; a tool ended by a signal gives 128 + the signal number.
// Gives nothing when the tool cannot be started, when the lock question answers true
// or when the time runs out; in the last two cases the child and everything it started
// in its process group are stopped (terminate, then kill after a short grace) and the
// child is reaped before this returns. Blocks the calling thread.
std::optional<int> runProcess(const std::string& path, const std::vector<std::string>& arguments,
                              const LockCheck& isLocked, double timeLimit);

// Starts `path` with `arguments` and returns at once; the tool's end and status are not
// looked at, but the child is reaped when it ends, so none is left behind as a zombie.
// A tool that cannot be started is logged as "<path> failed: <reason>".
void launchTool(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace kestrune::actions
