// kestrune-devtool action JSON: runs the action check on one action.
#include <iostream>

#include "model/ActionCheck.h"
#include "tools/devtool/DevTool.h"

namespace kestrune::devtool {
namespace {

int actionCommand(const Args& args) {
  if (args.size() != 1) {
    std::cerr << "usage: action JSON\n";
    return 2;
  }
  std::optional<Json> json = parseJson(args[0]);
  if (!json) {
    std::cout << "not valid JSON\n";
    return 1;
  }
  // Decoding and checking both report by throwing, so either failure ends up as a printed message
  // with status 1. Status 2 is kept for a wrong number of words.
  try {
    std::optional<Action> action;
    // JSON null leaves the optional empty, so validateAction is asked about having no action.
    if (!json->is_null()) action = decodeAs<Action>(*json);
    validateAction(action);
  } catch (const std::exception& e) {
    std::cout << e.what() << "\n";
    return 1;
  }
  std::cout << "ok\n";
  return 0;
}

}  // namespace

KESTRUNE_DEVTOOL_COMMAND("action",
                         "  action JSON                check one action (null: none): prints ok or the message\n",
                         actionCommand);

}  // namespace kestrune::devtool
