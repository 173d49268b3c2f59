// kestrune-devtool merge --data DIR --offered FILE: reads a "layout" message on standard
// input and merges the iPad's pages and favorites over the deck in DIR. Prints the merged
// deck as JSON, or the refusal text (status 1). FILE holds what the computer offered:
// {"apps": [names], "menus": [{"path": [app, title, …], "key": "⌘T"}], "displays": {id: name}}.
#include <iostream>

#include "model/DeckError.h"
#include "model/DeckStore.h"
#include "model/FileUtil.h"
#include "model/IPadEdits.h"
#include "model/Message.h"
#include "tools/devtool/DevTool.h"

namespace kestrune::devtool {
namespace {

IPadOffers readOffers(const std::string& path) {
  IPadOffers offers;
  if (path.empty()) return offers;
  auto bytes = readFileLimited(path, 16 * 1024 * 1024);
  if (!bytes) throw std::runtime_error("cannot read " + path);
  auto j = parseJson(*bytes);
  if (!j || !j->is_object()) throw std::runtime_error(path + " is not a JSON object");
  for (const auto& a : optional<std::vector<std::string>>(*j, "apps").value_or(std::vector<std::string>{}))
    offers.apps.insert(a);
  if (auto menus = j->find("menus"); menus != j->end() && !menus->is_null()) {
    if (!menus->is_array()) throw std::runtime_error("menus must be a list");
    for (const auto& m : *menus) {
      requireObject(m);
      offers.menus[required<std::vector<std::string>>(m, "path")] = optional<std::string>(m, "key").value_or("");
    }
  }
  offers.displays =
      optional<std::map<std::string, std::string>>(*j, "displays").value_or(std::map<std::string, std::string>{});
  return offers;
}

int mergeCommand(const Args& input) {
  Args args = input;
  std::string data, offered;
  takeOption(args, "--data", data);
  takeOption(args, "--offered", offered);
  if (data.empty() || !args.empty()) {
    std::cerr << "usage: merge --data DIR [--offered FILE] < layout-message\n";
    return 2;
  }
  DeckStore store(data);
  DeckLoad load = store.loadDeck();
  if (!load.ok()) {
    std::cout << load.error << "\n";
    return 1;
  }
  auto j = parseJson(readStdin());
  if (!j) {
    std::cout << "the layout message is not JSON\n";
    return 1;
  }
  Message message = decodeAs<Message>(*j);
  try {
    Layout merged = mergeIPadLayout(*load.layout, message.pages.value_or(std::vector<PageFace>{}), message.favorites,
                                    readOffers(offered));
    auto bytes = encodeDeck(merged);
    if (!bytes) {
      std::cout << "the merged deck cannot be written\n";
      return 1;
    }
    std::cout << *bytes;
    return 0;
  } catch (const DeckError& e) {
    std::cout << e.what() << "\n";
    return 1;
  }
}

}  // namespace

KESTRUNE_DEVTOOL_COMMAND("merge",
                         "  merge --data DIR --offered FILE   merge a \"layout\" message (stdin) over the\n"
                         "                    deck in DIR; prints the merged deck or the refusal\n",
                         mergeCommand);

}  // namespace kestrune::devtool
