/*
 * Looks up the first word of the command line in a table of commands and runs the function found
 * there. The table is filled before main starts, by the static variables that the registration
 * macro defines. A command's result becomes the exit status, and an exception that leaves it is
 * printed and gives 1.
 */
#include <iostream>
#include <iterator>
#include <map>

#include "tools/devtool/DevTool.h"

namespace kestrune::devtool {
namespace {
struct Command {
  std::string usage;
  CommandFn fn;
};
std::map<std::string, Command>& commands() {
  // Built at the first call, so a registration finds the table ready in whatever order the source
  // files are initialised.
  static std::map<std::string, Command> all;
  return all;
}
void printHelp() {
  std::cout << "kestrune-devtool: Kestrune's model operations from the command line (test-only).\n"
               "Usage: kestrune-devtool COMMAND ARGS…\n\nCommands:\n";
  for (const auto& [name, c] : commands()) std::cout << c.usage;
}
}  // namespace

bool registerCommand(const char* name, const char* usage, CommandFn fn) {
  // A name registered twice keeps the later entry.
  commands()[name] = {usage, fn};
  return true;
}

bool takeOption(Args& args, const std::string& name, std::string& value) {
  // Stops one word before the end, so an option without a value is not matched and stays in args.
  // Only the first match is taken: {"save", "f", "--data", "d"} gives "d" and leaves two words.
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == name) {
      value = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      return true;
    }
  }
  return false;
}

std::string readStdin() {
  return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

}  // namespace kestrune::devtool

int main(int argc, char** argv) {
  using namespace kestrune::devtool;
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    printHelp();
    return argc < 2 ? 2 : 0;
  }
  auto it = commands().find(argv[1]);
  if (it == commands().end()) {
    std::cerr << "unknown command: " << argv[1] << " (see --help)\n";
    return 2;
  }
  Args args(argv + 2, argv + argc);
  try {
    return it->second.fn(args);
  } catch (const std::exception& e) {
    std::cout << e.what() << "\n";
    return 1;
  }
}
