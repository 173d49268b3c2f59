// Speed of the deck file: reading and checking a full deck, and writing it again. Every
// reload and every save of the editor does one of each. Also an iPad's largest layout
// edit, which the server merges on its main thread.
#include <benchmark/benchmark.h>

#include "model/DeckError.h"
#include "model/DeckFaces.h"
#include "model/DeckStore.h"
#include "model/IPadEdits.h"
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

// What a 1 MiB "layout" line can hold: 7000 application keys and as many favorites
// naming them (written in another normalization form), refused by the favorites limit
// after the merge. Thousands of milliseconds when each favorite was looked up by a scan.
void mergeThousandsOfFavorites(benchmark::State& state) {
  constexpr int kKeys = 7000;
  std::vector<PageFace> pages = pageFaces(starterDeck().pages);
  std::vector<ModuleFace> favorites;
  for (int i = 0; i < kKeys; ++i) {
    ModuleFace key;
    key.id = "\u00E9" + std::to_string(i);
    key.type = "key";
    key.app = true;
    key.title = "Safari";
    pages.back().modules.push_back(key);
    ModuleFace favorite;
    favorite.id = "e\u0301" + std::to_string(kKeys - 1 - i);
    favorite.type = "key";
    favorites.push_back(favorite);
  }
  IPadOffers offers;
  offers.apps = {"Safari"};
  const Layout deck = starterDeck();
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(mergeIPadLayout(deck, pages, favorites, offers));
    } catch (const DeckError&) {
    }
  }
}
BENCHMARK(mergeThousandsOfFavorites)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
