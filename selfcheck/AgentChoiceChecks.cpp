// The AI widget's agent: which decks need Claude, and which agents a deck may name.
#include "model/DeckQueries.h"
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
}

}  // namespace kestrune::selfcheck
