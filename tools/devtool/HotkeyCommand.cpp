// kestrune-devtool hotkey TEXT: how the deck reads one shortcut text.
#include <cstdio>
#include <iostream>

#include "model/Hotkey.h"
#include "tools/devtool/DevTool.h"

namespace kestrune::devtool {
namespace {

int hotkeyCommand(const Args& args) {
  if (args.size() != 1) {
    std::cerr << "usage: kestrune-devtool hotkey TEXT\n";
    return 2;
  }
  // The parsed key and the display text come from two separate calls on the same text. Both must
  // succeed, since the output line needs both.
  auto parsed = parseHotkey(args[0]);
  auto display = hotkeyDisplayText(args[0]);
  if (!parsed || !display) {
    std::cout << "invalid\n";
    return 1;
  }
  char flags[32];
  // The cast makes the argument fit %llX whatever integer type flags has. A 64-bit value needs 2
  // characters for "0x", 16 digits and the end mark, 19 of the 32 bytes.
  std::snprintf(flags, sizeof flags, "0x%llX", static_cast<unsigned long long>(parsed->flags));
  std::cout << "code " << parsed->keyCode << " flags " << flags << " display " << *display << "\n";
  return 0;
}

KESTRUNE_DEVTOOL_COMMAND("hotkey",
                         "  hotkey TEXT          parse a shortcut such as cmd+shift+4: prints\n"
                         "                       \"code N flags 0xHEX display TEXT\" or \"invalid\"\n",
                         hotkeyCommand);

}  // namespace
}  // namespace kestrune::devtool
