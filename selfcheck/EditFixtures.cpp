/*
 * Builds the edited decks shared between check groups, each once on first use and then returned by
 * reference. The weather deck is made from the deck without a clock, so asking for it builds both.
 */
#include "selfcheck/EditFixtures.h"

#include "editor/core/ModuleEdits.h"
#include "model/StarterDeck.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

const Layout& noClockDeck() {
  static const Layout deck = [] {
    try {
      return editor::removeModule(starterDeck(), "clock");
    } catch (const DeckError&) {
      return starterDeck();
    }
  }();
  return deck;
}

const AddedDeck& weatherAddedDeck() {
  static const AddedDeck added = [] {
    try {
      auto result = editor::addModule(noClockDeck(), noClockDeck().pages.at(0).name, "weather");
      return AddedDeck{std::move(result.layout), std::move(result.id)};
    } catch (const DeckError&) {
      fail();
    }
  }();
  return added;
}

// Looks at the first page only; keys on later pages don't count.
std::string firstKeyId(const Layout& deck) {
  if (deck.pages.empty()) return "";
  for (const auto& m : deck.pages.front().modules)
    if (m.type == "key") return m.id;
  return "";
}

}  // namespace kestrune::selfcheck
