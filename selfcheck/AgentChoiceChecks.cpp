// The AI widget's agent: which decks need Claude, and which agents a deck may name.
#include "model/DeckFaces.h"
#include "model/DeckQueries.h"
#include "model/IPadEdits.h"
#include "model/StarterDeck.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {
namespace {

Layout agentChoiceDeck(std::optional<std::string> agent) {
  Module ai;
  ai.id = "a";
  ai.type = "ai";
  ai.x = 0;
  ai.y = 0;
  ai.w = 2;
  ai.h = 1;
  ai.agent = std::move(agent);
  Layout deck;
  deck.pages.push_back(Page{"P", {ai}, std::nullopt});
  return deck;
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(111, agentChoiceChecks) {
  check(usesClaudeAgent(agentChoiceDeck(std::nullopt).pages));
  check(usesClaudeAgent(agentChoiceDeck("claude").pages));
  check(!usesClaudeAgent(agentChoiceDeck("codex").pages));
  check(!usesClaudeAgent(starterDeck().pages));
  expectThrows([] { agentChoiceDeck("copilot").validate(); });
  agentChoiceDeck("codex").validate();

  // Moving the microphone key onto the calendar widget is refused as a whole.
  std::vector<PageFace> starterFaces = pageFaces(starterDeck().pages);
  check(!starterFaces.empty());
  auto& modules = starterFaces[0].modules;
  std::optional<std::size_t> micIndex;
  for (std::size_t i = 0; i < modules.size() && !micIndex; ++i)
    if (modules[i].id == "mic") micIndex = i;
  check(micIndex.has_value());
  modules[*micIndex].x = 1;
  modules[*micIndex].y = 5;
  const Layout& starter = starterDeck();
  Layout current;
  current.pages = starter.pages;
  current.favorites = starter.favorites;
  current.hiddenShortcuts = starter.hiddenShortcuts;
  expectThrows([&] { mergeIPadLayout(current, starterFaces, std::nullopt, IPadOffers{}); });
}

}  // namespace kestrune::selfcheck
