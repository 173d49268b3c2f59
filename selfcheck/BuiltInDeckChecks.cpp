// The built-in templates and the starter deck: previews that match their first pages,
// valid decks, shortcuts that parse and an icon on every key.
#include <set>

#include "model/DeckFaces.h"
#include "model/DeckStore.h"
#include "model/Hotkey.h"
#include "model/StarterDeck.h"
#include "model/Vocabulary.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {
namespace {

// Turns a rectangle into text such as "0,2,1,1,k", so modules and parsed layout codes can be
// compared as plain strings. Whatever is not a key gets "w", so two different widgets on the same
// cells count as equal.
std::string rectCode(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, bool key) {
  return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h) +
         (key ? ",k" : ",w");
}

// Returning a set makes the comparison independent of module order; two modules with the same
// cells and kind would merge into one entry.
std::set<std::string> moduleRectCodes(const std::vector<Module>& modules) {
  std::set<std::string> out;
  for (const auto& m : modules) out.insert(rectCode(m.x, m.y, m.w, m.h, m.type == "key"));
  return out;
}

std::set<std::string> layoutRectCodes(const std::string& code) {
  std::set<std::string> out;
  for (const auto& r : parseLayoutCode(code)) out.insert(rectCode(r.x, r.y, r.w, r.h, r.isKey));
  return out;
}

std::vector<Module> allModules(const std::vector<Page>& pages) {
  std::vector<Module> out;
  for (const auto& p : pages) out.insert(out.end(), p.modules.begin(), p.modules.end());
  return out;
}

std::vector<Module> keyModules(const std::vector<Module>& modules) {
  std::vector<Module> out;
  for (const auto& m : modules)
    if (m.type == "key") out.push_back(m);
  return out;
}

// Only hotkey actions can fail here. Modules without an action, or with another action type, pass,
// and so does an empty list.
bool hotkeysParse(const std::vector<Module>& modules) {
  for (const auto& m : modules)
    if (m.action && m.action->type == "hotkey" && !parseHotkey(m.action->value)) return false;
  return true;
}

bool facesHaveIcons(const std::vector<Module>& modules) {
  for (const auto& m : modules)
    if (!face(m).icon) return false;
  return true;
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(107, builtInDeckChecks) {
  std::set<std::string> ids, deckIds;
  for (const auto& entry : starterLayouts()) ids.insert(entry.id);
  for (const auto& [id, deck] : templateDecks()) deckIds.insert(id);
  // Equal sets catch a mismatch both ways: a layout entry without a deck and a deck without a
  // layout entry.
  expectEqual(ids, deckIds);

  for (const auto& entry : starterLayouts()) {
    auto it = templateDecks().find(entry.id);
    check(it != templateDecks().end());
    check(!it->second.pages.empty());
    // Only the deck's first page is held against the layout code; later pages may differ from the
    // preview.
    expectEqual(moduleRectCodes(it->second.pages.front().modules), layoutRectCodes(entry.code));
  }

  for (const auto& [id, deck] : templateDecks()) {
    deck.validate();
    auto keys = keyModules(allModules(deck.pages));
    check(hotkeysParse(keys));
    check(facesHaveIcons(keys));
  }

  auto bytes = encodeDeck(starterDeck());
  check(bytes.has_value());
  // The encoded starter deck is recognised from its bytes, while other text and absent bytes are
  // not.
  check(isStarterDeck(bytes));
  check(!isStarterDeck(std::string("x")));
  check(!isStarterDeck(std::nullopt));

  starterDeck().validate();
  // All modules go in here, not just keys, because hotkeysParse skips those without a hotkey
  // action.
  check(hotkeysParse(allModules(starterDeck().pages)));

  // The media icon follows the action's value, "next", while the app icon follows the type
  // whatever app is named.
  expectEqual(actionIcon(Action{"media", "next", {}, {}, {}}), std::string("next"));
  expectEqual(actionIcon(Action{"app", "SomeApp", {}, {}, {}}), std::string("app"));

  check(facesHaveIcons(keyModules(allModules(starterDeck().pages))));
}

}  // namespace kestrune::selfcheck
