/*
 * Merges pages as an iPad would send them into the starter deck and checks which display keys and
 * display maps are accepted. The faces are built on copies of the starter faces, the offers say
 * which displays may be chosen, and results are looked up by module id. The deck from the first
 * successful merge is the base for the later check on an already stored key, so those steps depend
 * on their order.
 */
#include "model/DeckStore.h"
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

using namespace ipad;

namespace {

IPadOffers displays(std::map<std::string, std::string> offered) {
  IPadOffers offers;
  offers.displays = std::move(offered);
  return offers;
}

// Works on a copy, so the base faces stay as they were. The base needs at least three pages, since
// the face goes on index 2.
std::vector<PageFace> withOnMeeting(const std::vector<PageFace>& base, ModuleFace face) {
  auto pages = base;
  pages[2].modules.push_back(std::move(face));
  return pages;
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(140, displayKeyChecks) {
  const Layout& deck = starterDeck();
  auto ipadDisplayFace = faceAt("ipad-d1", "display", 0, 5, 1, 1);
  // A title the merge must not take over: the stored key is expected to carry the offered name,
  // "LG HDR 4K".
  ipadDisplayFace.title = "Hacked";
  ipadDisplayFace.display = "UUID-LG";
  const auto displayKeyFaces = withOnMeeting(starterFaces(), ipadDisplayFace);

  auto displayKeyDeck = merge(deck, displayKeyFaces, displays({{"UUID-LG", "LG HDR 4K"}}));
  check(displayKeyDeck.has_value());
  auto d = findModule(std::string("ipad-d1"), displayKeyDeck->pages);
  check(d && d->title == "LG HDR 4K" && d->display == "UUID-LG" && face(*d).state == "display:UUID-LG");

  // The same faces without any offered displays are refused.
  check(!merge(deck, displayKeyFaces));

  // The key is now stored, and the iPad sends it back pointing to a display that is not offered.
  // The merge still succeeds but keeps the stored UUID-LG.
  ipadDisplayFace.display = "UUID-OTHER";
  auto pages = pageFaces(displayKeyDeck->pages);
  for (auto& m : pages[2].modules)
    if (m.id == "ipad-d1") m = ipadDisplayFace;
  auto kept = merge(*displayKeyDeck, pages);
  check(kept.has_value());
  d = findModule(std::string("ipad-d1"), kept->pages);
  check(d && d->display == "UUID-LG");

  // The display is offered here, so the 2 by 2 size is what gets the key refused.
  auto oversized = displayKeyFaces;
  oversized[2].modules.back().w = 2;
  oversized[2].modules.back().h = 2;
  check(!merge(deck, oversized, displays({{"UUID-LG", "LG"}})));

  auto map = merge(deck, withOnMeeting(starterFaces(), faceAt("ipad-map", "displays", 4, 4, 2, 1)));
  check(map && findModule(std::string("ipad-map"), map->pages));

  check(!merge(deck, starterFaces(), {}, std::vector<ModuleFace>{ipadDisplayFace}));

  Layout widgets;
  Module big;
  big.id = "map";
  big.type = "displays";
  big.x = 4;
  big.w = 4;
  big.h = 2;
  // A copy of big with its own id and cells: big covers columns 4 to 7 of rows 0 and 1, the copy
  // columns 0 and 1 of rows 2 and 3, so they don't overlap.
  Module square = big;
  square.id = "map2";
  square.x = 0;
  square.y = 2;
  square.w = 2;
  widgets.pages.push_back(Page{"Desk", {big, square}, std::nullopt});
  Layout decoded = decodeDeck(widgets.toJson().dump());
  auto m1 = findModule(std::string("map"), decoded.pages);
  auto m2 = findModule(std::string("map2"), decoded.pages);
  check(m1 && m1->w == 4 && m1->h == 2 && m2 && m2->w == 2 && m2->h == 2);

  check(merge(deck, withOnMeeting(starterFaces(), faceAt("ipad-big", "displays", 4, 4, 2, 2))).has_value());
  // From 0,3 a 4 by 3 map ends at column 3 and row 5, still inside the grid, so the edge is not
  // what refuses it.
  check(!merge(deck, withOnMeeting(starterFaces(), faceAt("ipad-big3", "displays", 0, 3, 4, 3))));
}

}  // namespace kestrune::selfcheck
