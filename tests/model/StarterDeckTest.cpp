/*
 * Checks the built-in decks against the data that describes them: the catalogue's ids and layout
 * codes, the default favorites and the encoded bytes by which an untouched starter deck is
 * recognized. Pages and layout codes are both reduced to sorted rectangles before they are
 * compared, so the order of modules does not matter there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "model/DeckStore.h"
#include "model/StarterDeck.h"
#include "model/Vocabulary.h"

using namespace kestrune;

namespace {

std::vector<LayoutRect> rectsOf(const Page& page) {
  std::vector<LayoutRect> out;
  for (const auto& m : page.modules) out.push_back({m.x, m.y, m.w, m.h, m.type == "key"});
  auto less = [](const LayoutRect& a, const LayoutRect& b) {
    // Every field takes part in the order, so equal sets of rectangles always sort into the same
    // list. The code's rectangles below must be sorted by the same rule.
    return std::tie(a.y, a.x, a.w, a.h, a.isKey) < std::tie(b.y, b.x, b.w, b.h, b.isKey);
  };
  std::sort(out.begin(), out.end(), less);
  return out;
}

// Adds up areas, so overlapping modules would count twice; 48 alone does not prove that a page has
// no gaps.
int cellsCovered(const Page& page) {
  int cells = 0;
  for (const auto& m : page.modules) cells += static_cast<int>(m.w * m.h);
  return cells;
}

TEST(StarterDeck, PagesAndTemplates) {
  const Layout& starter = starterDeck();
  ASSERT_EQ(starter.pages.size(), 3u);
  EXPECT_EQ(starter.pages[0].name, "Desk");
  EXPECT_EQ(starter.pages[1].name, "Media");
  EXPECT_EQ(starter.pages[2].name, "Meeting");
  EXPECT_EQ(cellsCovered(starter.pages[0]), 48);
  EXPECT_FALSE(starter.favorites || starter.hiddenShortcuts);

  // The catalogue the iPad shows names exactly these decks, and its layout codes
  // describe their first pages.
  std::set<std::string> catalogue;
  for (const auto& entry : starterLayouts()) {
    catalogue.insert(entry.id);
    const Layout* deck = templateDeck(entry.id);
    ASSERT_NE(deck, nullptr) << entry.id;
    std::vector<LayoutRect> code = parseLayoutCode(entry.code);
    std::sort(code.begin(), code.end(), [](const LayoutRect& a, const LayoutRect& b) {
      return std::tie(a.y, a.x, a.w, a.h, a.isKey) < std::tie(b.y, b.x, b.w, b.h, b.isKey);
    });
    EXPECT_EQ(rectsOf(deck->pages[0]), code) << entry.id;
  }
  // Comparing the two sets works both ways: a deck without a catalogue entry fails just as an
  // entry without a deck does.
  std::set<std::string> ids;
  for (const auto& [id, deck] : templateDecks()) {
    ids.insert(id);
    EXPECT_FALSE(deck.favorites || deck.hiddenShortcuts) << id;
    if (id != "desk" && id != "blank") {
      // Must stop the test on failure, because the next lines read pages[0].
      ASSERT_EQ(deck.pages.size(), 1u);
      EXPECT_EQ(cellsCovered(deck.pages[0]), 48) << id;
      EXPECT_FALSE(deck.pages[0].apps) << id;
      EXPECT_EQ(deck.pages[0].modules.back().id, "lock") << id;
    }
  }
  EXPECT_EQ(ids, catalogue);
  EXPECT_EQ(templateDeck("blank")->pages[0].modules.size(), 0u);
  EXPECT_EQ(templateDeck("nope"), nullptr);
  // Compares the encoded bytes, so the desk template has to match the starter deck in every field
  // that is encoded.
  EXPECT_EQ(encodeDeck(*templateDeck("desk")), encodeDeck(starter));
}

TEST(StarterDeck, DefaultFavoritesAreTheDistinctKeys) {
  std::vector<std::string> ids;
  for (const auto& m : defaultFavorites()) ids.push_back(m.id);
  // The order is part of the expectation, and each id appears once.
  const std::vector<std::string> expected{"mic",  "spotlight", "capture", "lock",       "finder",   "safari",  "notes",
                                          "mail", "terminal",  "spaces",  "calculator", "messages", "prev",    "play",
                                          "next", "mute",      "music",   "photos",     "calendar", "settings"};
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(defaultFavorites()[0].title, "Mic");
  EXPECT_EQ(defaultFavorites()[0].state, "mic");
}

TEST(StarterDeck, UntouchedStarterTest) {
  auto bytes = encodeDeck(starterDeck());
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(isStarterDeck(bytes));
  EXPECT_FALSE(isStarterDeck(std::nullopt));
  // One added blank is enough: the bytes are compared, not the deck they would decode to.
  EXPECT_FALSE(isStarterDeck(*bytes + " "));
  Layout edited = starterDeck();
  edited.pages[0].modules[3].title = "Microphone";
  EXPECT_FALSE(isStarterDeck(encodeDeck(edited)));
}

}  // namespace
