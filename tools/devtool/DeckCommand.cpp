// kestrune-devtool deck …: checks a deck file and runs the deck store's operations on an
// application folder.
#include <iostream>

#include "model/DeckStore.h"
#include "model/FileUtil.h"
#include "model/StarterDeck.h"
#include "tools/devtool/DevTool.h"

namespace kestrune::devtool {
namespace {

int usage() {
  std::cerr << "usage: deck check FILE | deck load|undo|reset --data DIR | deck save FILE --data DIR | "
               "deck template ID --data DIR\n";
  return 2;
}

// An empty text stands for success: it prints "ok" and gives 0. Any other text is printed on
// standard output as it is and gives 1.
int answer(const std::string& error) {
  std::cout << (error.empty() ? std::string("ok") : error) << "\n";
  return error.empty() ? 0 : 1;
}

// Reads and checks a deck file; gives the message of the first failure.
std::optional<Layout> readDeck(const std::string& file, std::string& error) {
  std::string why;
  // The largest possible limit means that the size of the file is no reason to refuse it here.
  std::optional<std::string> bytes = readFileLimited(file, UINTMAX_MAX, &why);
  if (!bytes) {
    error = "can't read " + file + ": " + why;
    return std::nullopt;
  }
  // A decoding exception becomes an error text, so "check" and "save" report a bad file in the
  // same way.
  try {
    return decodeDeck(*bytes);
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

int deckCommand(const Args& given) {
  // takeOption erases the words it finds, so it works on a copy. Afterwards args[0] is the
  // operation wherever --data stood.
  Args args = given;
  std::string data;
  bool hasData = takeOption(args, "--data", data);
  if (args.empty()) return usage();
  const std::string& op = args[0];
  // "check" needs no folder and is answered before a store is made. Given --data as well, it
  // matches nothing below and ends in the usage text.
  if (op == "check" && args.size() == 2 && !hasData) {
    std::string error;
    readDeck(args[1], error);
    return answer(error);
  }
  if (!hasData) return usage();
  DeckStore store(data);
  // The store's operations report failure by throwing. The message is printed with status 1, and
  // "ok" is reached only when the operation returned.
  try {
    if (op == "load" && args.size() == 1) return answer(store.loadDeck().error);
    if (op == "save" && args.size() == 2) {
      std::string error;
      std::optional<Layout> layout = readDeck(args[1], error);
      // A file that fails its check leaves the optional empty, so nothing is saved and answer
      // prints the reason.
      if (layout) store.saveDeck(*layout);
      return answer(error);
    }
    if (op == "undo" && args.size() == 1) {
      store.restorePreviousDeck();
      return answer("");
    }
    if (op == "reset" && args.size() == 1) {
      store.resetDeck();
      return answer("");
    }
    if (op == "template" && args.size() == 2) {
      // A null pointer means that no built-in template has this ID.
      const Layout* deck = templateDeck(args[1]);
      if (!deck) return answer("unknown template " + args[1]);
      // The current bytes are read while the arguments are prepared, so they show the deck as it
      // stood before the replacement.
      store.replaceDeck(*deck, store.readDeckBytes());
      return answer("");
    }
  } catch (const std::exception& e) {
    return answer(e.what());
  }
  // Reached by an unknown operation or a wrong number of words: "deck undo x --data DIR" leaves
  // two words where "undo" takes one.
  return usage();
}

}  // namespace

KESTRUNE_DEVTOOL_COMMAND("deck",
                         "  deck check FILE            check a deck file: prints ok or the first failure\n"
                         "  deck load --data DIR       load DIR/deck.json (writes the starter deck when missing)\n"
                         "  deck save FILE --data DIR  check FILE and save it as DIR/deck.json (keeps deck.json.prev)\n"
                         "  deck undo --data DIR       put deck.json.prev back\n"
                         "  deck reset --data DIR      move deck.json to a dated backup\n"
                         "  deck template ID --data DIR  replace the deck by a built-in template\n",
                         deckCommand);

}  // namespace kestrune::devtool
