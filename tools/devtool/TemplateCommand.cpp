// kestrune-devtool template save NAME|list|delete ID --data DIR: the user templates in
// DIR/templates. "save" stores the deck of DIR under the name and prints the new id;
// "list" prints one "id<TAB>title" line per template; "delete" prints true or false.
#include <iostream>

#include "model/DeckError.h"
#include "model/DeckStore.h"
#include "model/UserTemplates.h"
#include "tools/devtool/DevTool.h"

namespace kestrune::devtool {
namespace {

int templateCommand(const Args& input) {
  Args args = input;
  std::string data;
  takeOption(args, "--data", data);
  auto usage = [] {
    std::cerr << "usage: template save NAME|list|delete ID --data DIR\n";
    return 2;
  };
  if (data.empty() || args.empty()) return usage();
  const std::filesystem::path folder = std::filesystem::path(data) / "templates";
  const std::string& verb = args[0];
  if (verb == "list" && args.size() == 1) {
    for (const auto& item : UserTemplates::list(folder)) std::cout << item.id << "\t" << item.title << "\n";
    return 0;
  }
  if (verb == "delete" && args.size() == 2) {
    bool removed = UserTemplates::deleteTemplate(args[1], folder);
    std::cout << (removed ? "true" : "false") << "\n";
    return removed ? 0 : 1;
  }
  if (verb == "save" && args.size() == 2) {
    DeckLoad load = DeckStore(data).loadDeck();
    if (!load.ok()) {
      std::cout << load.error << "\n";
      return 1;
    }
    try {
      std::cout << UserTemplates::save(args[1], *load.layout, folder) << "\n";
      return 0;
    } catch (const std::exception& e) {
      std::cout << e.what() << "\n";
      return 1;
    }
  }
  return usage();
}

}  // namespace

KESTRUNE_DEVTOOL_COMMAND("template",
                         "  template save NAME|list|delete ID --data DIR   user templates in DIR/templates\n",
                         templateCommand);

}  // namespace kestrune::devtool
