#pragma once
// Fixtures shared by the self-check groups of iPad edits: the starter deck's faces, small
// one-widget decks, and merges with nothing offered.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Deck.h"
#include "model/DeckFaces.h"
#include "model/DeckQueries.h"
#include "model/IPadEdits.h"
#include "model/StarterDeck.h"

namespace kestrune::selfcheck::ipad {

inline ModuleFace faceAt(std::string id, std::string type, std::int64_t x, std::int64_t y, std::int64_t w = 1,
                         std::int64_t h = 1) {
  ModuleFace f;
  f.id = std::move(id);
  f.type = std::move(type);
  f.x = x;
  f.y = y;
  f.w = w;
  f.h = h;
  return f;
}

inline std::vector<PageFace> starterFaces() { return pageFaces(starterDeck().pages); }

// A deck of one page "A" holding one module at column 0, row 0.
inline Layout oneWidgetDeck(std::string id, std::string type, std::int64_t w, std::int64_t h) {
  Module m;
  m.id = std::move(id);
  m.type = std::move(type);
  m.w = w;
  m.h = h;
  Layout deck;
  deck.pages.push_back(Page{"A", {m}, std::nullopt});
  return deck;
}

// The pages an iPad would send: one page "A" with one face.
inline std::vector<PageFace> onePage(ModuleFace face) { return {PageFace{"A", {std::move(face)}, {}, {}}}; }

// The merge over a deck, or nothing when it is refused.
inline std::optional<Layout> merge(const Layout& deck, const std::vector<PageFace>& pages,
                                   const IPadOffers& offers = {},
                                   const std::optional<std::vector<ModuleFace>>& favorites = std::nullopt) {
  Layout current;
  current.pages = deck.pages;
  current.favorites = deck.favorites;
  current.hiddenShortcuts = deck.hiddenShortcuts;
  try {
    return mergeIPadLayout(current, pages, favorites, offers);
  } catch (...) {
    return std::nullopt;
  }
}

// The first module of the first page of a merge, or nothing when the merge is refused.
inline std::optional<Module> firstMerged(const Layout& deck, const std::vector<PageFace>& pages) {
  auto merged = merge(deck, pages);
  if (!merged || merged->pages.empty() || merged->pages[0].modules.empty()) return std::nullopt;
  return merged->pages[0].modules[0];
}

inline std::vector<std::string> pageNames(const Layout& deck) {
  std::vector<std::string> names;
  for (const auto& p : deck.pages) names.push_back(p.name);
  return names;
}

}  // namespace kestrune::selfcheck::ipad
