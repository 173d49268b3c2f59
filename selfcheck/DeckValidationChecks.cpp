// Deck validation refuses decks that break the grid, size, identity, type, action and
// folder rules, and the older button-list deck.json reads as one page filled row by row.
#include <optional>
#include <string>
#include <vector>

#include "model/DeckStore.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune {
namespace {

using namespace selfcheck;

// An empty page gives an empty optional, because back() on an empty vector is undefined.
std::optional<Module> lastModule(const std::vector<Module>& modules) {
  if (modules.empty()) return std::nullopt;
  return modules.back();
}

// Builds one entry of the older button list, which has an id, a title and an action but no
// position.
std::string oldButtonLine(int i) {
  return R"({"id":"b)" + std::to_string(i) + R"(","title":"B","action":{"type":"app","value":"Finder"}})";
}

Module finderKey(const char* id, int x, int y) {
  Module m = placedModule(id, "key", x, y);
  m.action = Action{"app", "Finder", std::nullopt, std::nullopt, std::nullopt};
  return m;
}

// The folder key sits at 0,0 and names its target page by name, so the target can be made to exist
// or not.
Module folderTo(const char* id, const char* page) {
  Module m = placedModule(id, "folder", 0, 0);
  m.page = page;
  return m;
}

Layout onePage(std::vector<Module> modules) {
  Layout l;
  l.pages.push_back(Page{"P", std::move(modules), std::nullopt});
  return l;
}

// Gathers decks that validate() has to refuse; the comment beside each names the rule it is there
// for.
std::vector<Layout> badDecks() {
  std::vector<Layout> decks;
  decks.push_back(onePage({finderKey("a", 0, 0), placedModule("b", "clock", 0, 0, 2, 1)}));  // overlap
  // The grid has eight columns, 0 to 7, so x = 8 is the first one outside.
  decks.push_back(onePage({finderKey("a", 8, 0)}));                                          // outside
  decks.push_back(onePage({placedModule("v", "volume", 0, 0, 2, 2)}));                       // size
  decks.push_back(onePage({finderKey("a", 0, 0), finderKey("a", 1, 0)}));                    // duplicate id
  decks.push_back(onePage({placedModule("u", "radar", 0, 0)}));                              // unknown type
  decks.push_back(onePage({placedModule("n", "key", 0, 0)}));                                // no action
  decks.push_back(onePage({folderTo("f", "Nope")}));                                         // missing folder
  // Page "F" exists, so the folder key itself resolves. The key at 0,0 on that page is the
  // trouble, as a folder's page keeps that cell for Back.
  Layout back = onePage({folderTo("f", "F")});                                               // back key cell
  back.pages.push_back(Page{"F", {finderKey("a", 0, 0)}, std::nullopt});
  decks.push_back(back);
  return decks;
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(108, deckValidationChecks) {
  expectThrows([] { onePage({placedModule("t", "timer", 0, 0, 3, 1)}).validate(); });

  std::string text = "[";
  // Writes ten buttons, b0 to b9, with a comma before all but the first so that the array stays
  // valid JSON.
  for (int i = 0; i <= 9; ++i) text += (i ? "," : "") + oldButtonLine(i);
  text += "]";
  Layout old = decodeDeck(text);
  expectEqual(old.pages.size(), size_t{1});
  std::optional<Module> last = lastModule(old.pages[0].modules);
  check(last.has_value());
  // Row by row over eight columns, the tenth button has index 9: 9 % 8 gives x = 1 and 9 / 8 gives
  // y = 1.
  expectEqual(last->x, 1);
  expectEqual(last->y, 1);
  expectEqual(last->w, 1);

  for (const Layout& deck : badDecks()) expectThrows([&] { deck.validate(); });
}

}  // namespace kestrune
