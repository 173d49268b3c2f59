/*
 * Tests the edits that put modules on a deck's grid: adding, moving, resizing and removing them,
 * and the lookups these rely on. An edit takes a deck and gives back a changed copy, or throws a
 * DeckError whose text is meant for the user. The case tables turn either outcome into a short
 * string, so that a placement and a refusal can be compared in the same way. Small decks built at
 * the top of each group supply the taken cells, folder pages and full pages that the cases need.
 */
#include <gtest/gtest.h>

#include <regex>

#include "editor/core/ModuleEdits.h"
#include "model/DeckQueries.h"
#include "model/StarterDeck.h"
#include "tests/editor/EditFixtures.h"

using namespace kestrune;
using namespace kestrune::editor;
using namespace kestrune::editor::testing;

namespace {

// "x,y wxh" of a module, or the refusal text.
std::string placeOf(const Module& m) {
  return std::to_string(m.x) + "," + std::to_string(m.y) + " " + std::to_string(m.w) + "x" + std::to_string(m.h);
}

// Home: empty. Sub: opened by a folder on Home. Third: a key at (0,0) and one at (3,3).
Layout threePages() {
  // "Sub" counts as a folder page because a folder opens it, which reserves its cell (0,0) for the
  // way back.
  return deckOf(
      {page("Home", {folderTo("f", "Sub", 5, 3)}), page("Sub"), page("Third", {keyAt("a", 0, 0), keyAt("b", 3, 3)})});
}

struct AddCase {
  std::string name;
  Layout deck;
  std::string page;
  std::string type;
  std::optional<DisplayChoice> display;
  // The cell a module is dropped on; without one the page is searched for a free place.
  std::optional<Cell> cell;
  std::string expected;  // "x,y wxh" of the new module, or the refusal
};

class AddModuleTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddModuleTest, PlacesOrRefuses) {
  const auto& c = GetParam();
  // Kept to show at the end that the deck passed in is unchanged, after a refusal as much as after
  // a success.
  const Layout before = c.deck;
  std::string outcome;
  try {
    auto added = addModule(c.deck, c.page, c.type, c.display, c.cell);
    auto m = findModule(added.id, added.layout.pages);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->type, c.type);
    outcome = placeOf(*m);
    // Appended at the end of its page.
    for (const auto& p : added.layout.pages) {
      if (p.name == c.page) {
        EXPECT_EQ(p.modules.back().id, added.id);
      }
    }
  } catch (const DeckError& e) {
    // A refusal is compared by its exact text, so changing a message means changing the cases too.
    outcome = e.what();
  }
  EXPECT_EQ(outcome, c.expected);
  EXPECT_EQ(c.deck.toJson(), before.toJson());
}

// The function given to keysWhere() tells which cells stay free: always false fills the page.
const Layout fullPage = deckOf({page("P", keysWhere([](int, int) { return false; })), page("Q")});
// Free cells everywhere on a chequerboard, but never two side by side in a row.
const Layout chequered = deckOf({page("P", keysWhere([](int x, int y) { return (x + y) % 2 == 0; }))});

// Columns run from 0 to 7, so a clock two wide dropped at 7 is pulled back to 6, and a negative
// cell is raised to 0. A drop on a taken or reserved cell is not refused: the search starts again
// at the top left and goes along the row. On "Third", (0,0) is taken, so the clock dropped on
// (3,3) lands at (1,0) and the key there stays where it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddModuleTest,
    ::testing::Values(
        AddCase{"ClockOnEmptyPage", threePages(), "Home", "clock", {}, {}, "0,0 2x1"},
        AddCase{"ClockClampedFromBottomRight", threePages(), "Home", "clock", {}, Cell{7, 5}, "6,5 2x1"},
        AddCase{"ClockClampedFromNegative", threePages(), "Home", "clock", {}, Cell{-3, -1}, "0,0 2x1"},
        AddCase{"FreeDropCellIsUsed", threePages(), "Home", "key", {}, Cell{4, 2}, "4,2 1x1"},
        AddCase{"FolderPageKeepsBackCell", threePages(), "Sub", "key", {}, {}, "1,0 1x1"},
        AddCase{"DropOnBackCellFallsBack", threePages(), "Sub", "key", {}, Cell{0, 0}, "1,0 1x1"},
        AddCase{"DropOnTakenCellScansNotPushes", threePages(), "Third", "clock", {}, Cell{3, 3}, "1,0 2x1"},
        AddCase{
            "FullPage", fullPage, "P", "key", {}, {}, "This page is full. Remove or shrink a module to make space."},
        AddCase{"NoTwoFreeCellsSideBySide",
                chequered,
                "P",
                "clock",
                {},
                {},
                "This page is full. Remove or shrink a module to make space."},
        AddCase{"KeyFitsChequered", chequered, "P", "key", {}, {}, "0,0 1x1"},
        AddCase{"FolderOnOnePageDeck",
                deckOf({page("Only")}),
                "Only",
                "folder",
                {},
                {},
                "Add another page first: a folder opens a page."},
        AddCase{"DisplayWithoutDisplay", threePages(), "Home", "display", {}, {}, "Pick a display."},
        AddCase{"DisplayWithDisplay", threePages(), "Home", "display", DisplayChoice{"d1", "LG"}, {}, "0,0 1x1"},
        AddCase{"UnknownPage", threePages(), "Nope", "key", {}, {}, "Pick a page first."},
        AddCase{"PageNamesAreExact", threePages(), "home", "key", {}, {}, "Pick a page first."},
        AddCase{"UnknownType", threePages(), "Home", "bogus", {}, {}, "Unknown module type."},
        AddCase{"BackIsNoModuleType", threePages(), "Home", "back", {}, {}, "Unknown module type."}),
    [](const auto& info) { return info.param.name; });

TEST(AddModule, FillsTheNewModuleByType) {
  Layout deck = threePages();
  auto key = addModule(deck, "Home", "key");
  auto k = findModule(key.id, key.layout.pages);
  ASSERT_TRUE(k);
  EXPECT_EQ(k->title, "Finder");
  EXPECT_EQ(k->action, (Action{"app", "Finder", std::nullopt, std::nullopt, std::nullopt}));

  // A folder opens the first page named differently from its own page.
  deck = deckOf({page("One"), page("Two"), page("Three")});
  // From "Two" the first other page is "One"; from "One" it is "Two". The results are not put back
  // into the deck, so each call sees the same three empty pages.
  auto onSecond = addModule(deck, "Two", "folder");
  auto f = findModule(onSecond.id, onSecond.layout.pages);
  EXPECT_EQ(f->page, "One");
  EXPECT_EQ(f->title, "One");
  auto onFirst = addModule(deck, "One", "folder");
  EXPECT_EQ(findModule(onFirst.id, onFirst.layout.pages)->page, "Two");

  // The choice is split up: its id goes into the module's display, its name becomes the title.
  auto display = addModule(deck, "One", "display", DisplayChoice{"uuid-1", "Studio"});
  auto d = findModule(display.id, display.layout.pages);
  EXPECT_EQ(d->display, "uuid-1");
  EXPECT_EQ(d->title, "Studio");

  auto widget = addModule(deck, "One", "weather");
  auto w = findModule(widget.id, widget.layout.pages);
  // A widget needs none of these, so they stay unset and are not filled with empty text.
  EXPECT_FALSE(w->title || w->action || w->page);
}

TEST(AddModule, IdsHaveTheirFormAndNeverClash) {
  const std::regex form("mac-[0-9a-f]{8}");
  Layout deck = deckOf({page("P", {keyAt("mac-00000001", 0, 0)})});
  deck.favorites = std::vector<Module>{keyAt("mac-00000002", 0, 0)};
  // The first draw is taken on a page, the second among the favourites, the third is free.
  // Favourites count here although removing a module does not look at them.
  std::vector<std::string> draws{"mac-00000001", "mac-00000002", "mac-00000003"};
  std::size_t next = 0;
  EXPECT_EQ(newModuleId(deck, [&] { return draws[next++]; }), "mac-00000003");
  // Exactly three draws: it stops at the first free id. A fourth would read past the end of the
  // list.
  EXPECT_EQ(next, 3u);

  for (int i = 0; i < 20; ++i) {
    auto added = addModule(deck, "P", "key");
    EXPECT_TRUE(std::regex_match(added.id, form)) << added.id;
    // Carries the result forward, so each new id has to differ from those of the rounds before.
    deck = added.layout;
  }
  // A set drops duplicates, so equal sizes mean that no id occurs twice.
  std::set<std::string> ids;
  for (const auto& m : deck.pages[0].modules) ids.insert(m.id);
  EXPECT_EQ(ids.size(), deck.pages[0].modules.size());
}

// Row 0: a b . . . . . ;  a clock 2x1 at (0,1). "Sub" is a folder page with a key at (1,0).
Layout moveDeck() {
  // Two cells wide, so it is the module for which the right edge and the smallest size matter
  // below.
  Module clock = placedModule("clock", "clock", 0, 1, 2, 1);
  return deckOf({page("Home", {keyAt("a", 0, 0), keyAt("b", 1, 0), clock, folderTo("f", "Sub", 7, 5)}),
                 page("Sub", {keyAt("s", 1, 0)})});
}

struct GridEditCase {
  std::string name;
  std::function<Layout(const Layout&)> edit;
  std::string expected;  // "id@x,y wxh" of the named modules, or the refusal
  // The ids to describe, in this order; empty for cases that expect a refusal.
  std::vector<std::string> watch;
};

class GridEditTest : public ::testing::TestWithParam<GridEditCase> {};

TEST_P(GridEditTest, MovesResizesOrRefuses) {
  const auto& c = GetParam();
  auto describe = [&](const Layout& result) {
    std::string out;
    for (const auto& id : c.watch) {
      if (!out.empty()) out += "; ";
      auto m = findModule(id, result.pages);
      // A module that was removed is part of the expected text too, as "b gone".
      out += m ? id + "@" + placeOf(*m) : id + " gone";
    }
    return out;
  };
  EXPECT_EQ(outcomeOf(moveDeck(), c.edit, describe), c.expected);
}

// A move outside the grid is refused, where adding pulls the module in: the clock at 7 would need
// column 8. Resizing does adjust: 5x5 is cut to the key's 2x2, 0 by -4 is raised to the clock's
// 2x1, and "f" at column 7 moves to 6 to become two wide. Moving a key onto another of the same
// size swaps them, while growing "a" over (1,0) pushes "b" on to (2,0).
INSTANTIATE_TEST_SUITE_P(
    Cases, GridEditTest,
    ::testing::Values(
        GridEditCase{
            "KeysSwap", [](const Layout& d) { return moveModule(d, "a", 1, 0); }, "a@1,0 1x1; b@0,0 1x1", {"a", "b"}},
        GridEditCase{"MoveToFreeCell",
                     [](const Layout& d) { return moveModule(d, "a", 5, 3); },
                     "a@5,3 1x1; b@1,0 1x1",
                     {"a", "b"}},
        GridEditCase{"OffTheGridRight",
                     [](const Layout& d) { return moveModule(d, "clock", 7, 1); },
                     "It doesn't fit there.",
                     {}},
        GridEditCase{
            "OffTheGridFar", [](const Layout& d) { return moveModule(d, "a", 9, 9); }, "It doesn't fit there.", {}},
        GridEditCase{
            "NegativeCell", [](const Layout& d) { return moveModule(d, "a", -1, 0); }, "It doesn't fit there.", {}},
        GridEditCase{
            "OntoBackCell", [](const Layout& d) { return moveModule(d, "s", 0, 0); }, "It doesn't fit there.", {}},
        GridEditCase{
            "KeyCappedAtMaximum", [](const Layout& d) { return resizeModule(d, "a", 5, 5); }, "a@0,0 2x2", {"a"}},
        GridEditCase{"RaisedToMinimum",
                     [](const Layout& d) { return resizeModule(d, "clock", 0, -4); },
                     "clock@0,1 2x1",
                     {"clock"}},
        GridEditCase{
            "PulledInAtRightEdge", [](const Layout& d) { return resizeModule(d, "f", 2, 1); }, "f@6,5 2x1", {"f"}},
        GridEditCase{"ResizePushesNeighbour",
                     [](const Layout& d) { return resizeModule(d, "a", 2, 1); },
                     "a@0,0 2x1; b@2,0 1x1",
                     {"a", "b"}},
        GridEditCase{
            "RemoveKeepsOthers", [](const Layout& d) { return removeModule(d, "b"); }, "b gone; a@0,0 1x1", {"b", "a"}},
        GridEditCase{"MoveRemovedId",
                     [](const Layout& d) { return moveModule(d, "gone", 0, 0); },
                     "That module is no longer on the deck.",
                     {}},
        GridEditCase{"ResizeRemovedId",
                     [](const Layout& d) { return resizeModule(d, "gone", 1, 1); },
                     "That module is no longer on the deck.",
                     {}},
        GridEditCase{"RemoveRemovedId",
                     [](const Layout& d) { return removeModule(d, "gone"); },
                     "That module is no longer on the deck.",
                     {}},
        GridEditCase{"FavoritesAreNotLookedAt",
                     [](const Layout& d) {
                       // The deck handed in is const, so the favourite goes into a copy. Its id
                       // exists there and nowhere on a page, which is why removing it is refused.
                       Layout withFavorite = d;
                       withFavorite.favorites = std::vector<Module>{keyAt("fav", 0, 0)};
                       return removeModule(withFavorite, "fav");
                     },
                     "That module is no longer on the deck.",
                     {}}),
    [](const auto& info) { return info.param.name; });

TEST(ResizeModule, NoRoomOnAFullPage) {
  // With no free cell left, the neighbours that a 2x2 key would cover have nowhere to go.
  Layout full = deckOf({page("P", keysWhere([](int, int) { return false; }))});
  try {
    resizeModule(full, "k00", 2, 2);
    // Reached when nothing was thrown; without it a resize that wrongly succeeds would pass.
    FAIL() << "resize succeeded";
  } catch (const DeckError& e) {
    EXPECT_STREQ(e.what(), "There is no room to make it that big.");
  }
}

TEST(ModuleQueries, LocateAndFolderPages) {
  const Layout& starter = starterDeck();
  EXPECT_EQ(locateModule(starter, "mic"), (ModuleLocation{0, 3}));
  EXPECT_TRUE(isFolderPage(starter, "Meeting"));
  EXPECT_FALSE(isFolderPage(starter, "Media"));
  // Page names are compared exactly, as in the add cases.
  EXPECT_FALSE(isFolderPage(starter, "meeting"));
  EXPECT_EQ(backCell().id, "__back");
  EXPECT_EQ(backCell().type, "back");
}

TEST(ApplyPlacement, TakesCellsByIdAndKeepsTheRest) {
  // Titles are set here so that the end of the test can show they survive.
  std::vector<Module> modules{keyAt("a", 0, 0, "A"), keyAt("b", 1, 0, "B")};
  ModuleFace moved;
  moved.id = "b";
  moved.x = 4;
  moved.y = 2;
  moved.w = 2;
  moved.h = 2;
  // The placement names just "b", so "a" keeps its cell. The result has the order of the modules,
  // not of the placement, and takes position and size from the face while the title stays the
  // module's own.
  auto placed = applyPlacement({moved}, modules);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placeOf(placed[0]), "0,0 1x1");
  EXPECT_EQ(placeOf(placed[1]), "4,2 2x2");
  EXPECT_EQ(placed[1].title, "B");
}

}  // namespace
