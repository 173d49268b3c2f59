#pragma once
// kestrune-devtool: model operations from the command line, for the project's own
// shell-level tests. Each command lives in its own file and registers itself.
#include <string>
#include <vector>

namespace kestrune::devtool {

using Args = std::vector<std::string>;  // the words after the command's name
using CommandFn = int (*)(const Args& args);

// usage: one or more lines for --help, each starting with the command's words.
bool registerCommand(const char* name, const char* usage, CommandFn fn);

// Finds "--name VALUE" in args; gives the value and removes both words.
bool takeOption(Args& args, const std::string& name, std::string& value);

// Reads all of standard input.
std::string readStdin();

}  // namespace kestrune::devtool

#define KESTRUNE_DEVTOOL_COMMAND(name, usage, fn) \
  [[maybe_unused]] static const bool fn##Registered = ::kestrune::devtool::registerCommand(name, usage, &fn)
