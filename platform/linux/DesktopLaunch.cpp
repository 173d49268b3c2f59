/*
 * Turns a desktop entry or a ready argument list into a ProcessSpec and hands it to a
 * ProcessRunner. The overloads without a runner make a PosixProcessRunner for the one call. The
 * returned optional holds an error, so an empty one means success.
 */
#include "platform/linux/DesktopLaunch.h"

namespace kestrune::platform {

namespace {

std::optional<std::string> launchArguments(const std::vector<std::string>& args,
                                           const std::optional<std::string>& workingFolder, ProcessRunner& runner) {
  // Must come first: front() and begin() + 1 below need at least one element.
  if (args.empty()) return "nothing to start";
  ProcessSpec spec;
  spec.program = args.front();
  spec.arguments.assign(args.begin() + 1, args.end());
  spec.workingFolder = workingFolder;
  return runner.launchDetached(spec);
}

}  // namespace

std::optional<std::string> launchDetached(const std::vector<std::string>& args,
                                          const std::optional<std::string>& workingFolder) {
  PosixProcessRunner runner;
  return launchArguments(args, workingFolder, runner);
}

std::optional<std::string> launchDesktopEntry(const DesktopEntry& entry, ProcessRunner& runner) {
  std::string error;
  auto args = execArguments(entry, &error);
  // A bad Exec line is reported before the runner is used.
  if (!args) return error;
  return launchArguments(*args, entry.path, runner);
}

std::optional<std::string> launchDesktopEntry(const DesktopEntry& entry) {
  PosixProcessRunner runner;
  return launchDesktopEntry(entry, runner);
}

}  // namespace kestrune::platform
