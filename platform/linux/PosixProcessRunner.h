#pragma once
// The child-process launcher of a POSIX system. A waited-for child is started with
// posix_spawn in a process group of its own, with standard input and output on /dev/null
// and standard error into a pipe (or /dev/null); a detached one is started by a middle
// child that makes a new session and ends at once, so init adopts the program.
#include <optional>
#include <string>

#include "platform/ProcessRunner.h"

namespace kestrune::platform {

// How often a waited-for child is looked at, how often shouldStop is asked, and how long
// a child may take to end after the polite stop request before its group is killed.
inline constexpr double processPollSeconds = 0.05;
inline constexpr double processStopQuestionSeconds = 0.5;
inline constexpr double processStopGraceSeconds = 1.0;

// The program file for a command name: itself when it holds a "/", else the first
// executable regular file of that name in $PATH (relative PATH entries are skipped).
// Nothing when there is none.
std::optional<std::string> findProgram(const std::string& program);

class PosixProcessRunner : public ProcessRunner {
 public:
  ProcessOutcome run(const ProcessSpec& spec) override;
  std::optional<std::string> launchDetached(const ProcessSpec& spec) override;
};

}  // namespace kestrune::platform
