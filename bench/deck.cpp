// Speed of the deck file: reading and checking a full deck, and writing it again. Every
// reload and every save of the editor does one of each.
#include <benchmark/benchmark.h>

#include "model/DeckStore.h"
#include "model/StarterDeck.h"

using namespace kestrune;

namespace {

// Five full pages: the starter deck's and the templates' pages with distinct ids.
Layout bigDeck() {
  Layout deck = starterDeck();
  int n = 0;
  for (const char* id : {"meeting", "developer", "creator", "study", "office"}) {
    Page page = templateDeck(id)->pages[0];
    page.name += " " + std::to_string(++n);
    for (auto& m : page.modules) m.id += "-" + std::to_string(n);
    deck.pages.push_back(page);
  }
  return deck;
}

void decodeStarterDeck(benchmark::State& state) {
  const std::string bytes = *encodeDeck(starterDeck());
  for (auto _ : state) benchmark::DoNotOptimize(decodeDeck(bytes));
}
BENCHMARK(decodeStarterDeck);

void decodeBigDeck(benchmark::State& state) {
  const std::string bytes = *encodeDeck(bigDeck());
  for (auto _ : state) benchmark::DoNotOptimize(decodeDeck(bytes));
}
BENCHMARK(decodeBigDeck);

void encodeBigDeck(benchmark::State& state) {
  const Layout deck = bigDeck();
  for (auto _ : state) benchmark::DoNotOptimize(encodeDeck(deck));
}
BENCHMARK(encodeBigDeck);

}  // namespace

BENCHMARK_MAIN();
