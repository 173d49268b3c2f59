#pragma once
// Small decks for the editor's edit tests, and how a table row's outcome is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Deck.h"
#include "model/DeckError.h"

namespace kestrune::editor::testing {

inline Module keyAt(const std::string& id, std::int64_t x, std::int64_t y, const std::string& title = "K") {
  Module m = placedModule(id, "key", x, y);
  m.title = title;
  m.action = Action{"app", "Finder", std::nullopt, std::nullopt, std::nullopt};
  return m;
}

inline Module folderTo(const std::string& id, const std::string& page, std::int64_t x, std::int64_t y,
                       std::optional<std::string> title = std::nullopt) {
  Module m = placedModule(id, "folder", x, y);
  m.title = std::move(title);
  m.page = page;
  return m;
}

inline Page page(const std::string& name, std::vector<Module> modules = {}) {
  return Page{name, std::move(modules), std::nullopt};
}

inline Layout deckOf(std::vector<Page> pages) { return Layout{std::move(pages), std::nullopt, std::nullopt}; }

// A key in every cell, skipping the cells `skip` accepts.
template <class Skip>
std::vector<Module> keysWhere(Skip skip) {
  std::vector<Module> keys;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      if (!skip(x, y)) keys.push_back(keyAt("k" + std::to_string(x) + std::to_string(y), x, y));
  return keys;
}

// What the edit made of the deck, as `describe` tells it, or the text of its refusal. The
// deck it was given comes out unchanged either way.
template <class Edit, class Describe>
std::string outcomeOf(const Layout& deck, const Edit& edit, const Describe& describe) {
  const Json before = deck.toJson();
  std::string outcome;
  try {
    outcome = describe(edit(deck));
  } catch (const DeckError& e) {
    outcome = e.what();
  }
  EXPECT_EQ(deck.toJson(), before);
  return outcome;
}

}  // namespace kestrune::editor::testing
