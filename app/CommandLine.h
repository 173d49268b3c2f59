#pragma once
// What the command line asks for. "--self-check" wins wherever it stands; the first
// "--render-deck-window" takes the argument after it as its prefix whatever that looks
// like, and is ignored as the last argument; "--help" and "--version" only print; any
// other option is an error. Qt's own window-system options ("-platform xcb", "-style …")
// are let through for the application object.
#include <string>
#include <vector>

namespace kestrune::app {

struct CommandLine {
  enum class Mode { run, selfCheck, screenshot, help, version, usageError };
  Mode mode = Mode::run;
  // The position of "--render-deck-window" in the arguments (argv numbering) for the
  // screenshot mode.
  int renderIndex = -1;
  // For a usage error: what was wrong, in one line.
  std::string error;
};

// args: the whole argv, the program's name first.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The full help, printed on standard output by "--help".
std::string helpText();
// The one-line synopsis shown after a usage error.
std::string usageLine();
// "Kestrune 0.1"
std::string versionText();

}  // namespace kestrune::app
