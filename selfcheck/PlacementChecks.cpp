/*
 * Checks the placing of a module on a page of 8 columns by 6 rows: swaps, pushing others aside,
 * and the cases that must be refused. Helpers build key faces, test that a result fits the grid
 * without overlap, and look up where a face ended up. The last case feeds a placement result back
 * into the deck merge, joining the two steps an iPad edit goes through.
 */
#include "model/GridPlacement.h"
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

using namespace ipad;

namespace {

ModuleFace key(std::string id, std::int64_t x, std::int64_t y, std::int64_t w = 1, std::int64_t h = 1) {
  return faceAt(std::move(id), "key", x, y, w, h);
}

// The second argument is the end index, not a count: 0 and 4 give k0 to k3, in columns 0 to 3 of
// row 1.
std::vector<ModuleFace> rowOfKeys(int a, int n) {
  std::vector<ModuleFace> faces;
  for (int i = a; i < n; ++i) faces.push_back(key("k" + std::to_string(i), i, 1));
  return faces;
}

// Fills every cell except column 0, row 0, which makes 47 keys for 48 cells.
std::vector<ModuleFace> fullPageKeys() {
  std::vector<ModuleFace> faces;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      if (x || y) faces.push_back(key("k" + std::to_string(x) + "-" + std::to_string(y), x, y));
  return faces;
}

bool isValidPlacement(const std::optional<std::vector<ModuleFace>>& faces) {
  if (!faces) return false;
  bool cells[8][6] = {};
  for (const auto& f : *faces) {
    // The bounds come first because the loops below index the cell table with these values; a face
    // past the edge would reach outside it.
    if (f.x < 0 || f.y < 0 || f.w < 1 || f.h < 1 || f.x + f.w > 8 || f.y + f.h > 6) return false;
    for (auto x = f.x; x < f.x + f.w; ++x)
      for (auto y = f.y; y < f.y + f.h; ++y) {
        // A cell already marked means two faces overlap.
        if (cells[x][y]) return false;
        cells[x][y] = true;
      }
  }
  return true;
}

std::optional<std::pair<std::int64_t, std::int64_t>> positionOf(const std::optional<std::vector<ModuleFace>>& faces,
                                                                const std::string& id) {
  if (!faces) return std::nullopt;
  for (const auto& f : *faces)
    if (f.id == id) return std::make_pair(f.x, f.y);
  return std::nullopt;
}

using Pos = std::optional<std::pair<std::int64_t, std::int64_t>>;

}  // namespace

KESTRUNE_SELFCHECK_GROUP(121, placementChecks) {
  // A move onto an occupied cell swaps the two: a goes to column 1 and b takes the place a left.
  // The next case does the same with blocks of 2 by 2.
  auto r = placeModule({key("b", 1, 0)}, key("a", 1, 0), key("a", 0, 0), {}, true);
  check(isValidPlacement(r) && positionOf(r, "b") == Pos({0, 0}));

  r = placeModule({key("f", 6, 3, 2, 2)}, key("t", 6, 3, 2, 2), key("t", 4, 3, 2, 2), {}, true);
  check(isValidPlacement(r) && positionOf(r, "f") == Pos({4, 3}));

  // No plain swap is possible, as c is 2 by 2 and a leaves a single cell. It may go anywhere that
  // fits, provided it no longer covers column 2, row 0, where a now sits.
  r = placeModule({key("c", 2, 0, 2, 2)}, key("a", 2, 0), key("a", 0, 0), {}, true);
  check(isValidPlacement(r));
  auto c = std::find_if(r->begin(), r->end(), [](const ModuleFace& f) { return f.id == "c"; });
  check(c != r->end() && !(c->x <= 2 && 2 < c->x + c->w && c->y <= 0 && 0 < c->y + c->h));

  // The wide face lands on k1 and k2. All four keys must survive beside it, hence five faces in
  // the result.
  r = placeModule(rowOfKeys(0, 4), key("w", 1, 1, 2, 1), key("w", 0, 4, 2, 1), {}, false);
  check(isValidPlacement(r) && r->size() == 5);

  // 47 keys plus a face of two cells need 49 cells, one more than the page has, so nothing can be
  // placed.
  check(!placeModule(fullPageKeys(), key("z", 1, 0, 2, 1), key("z", 0, 0), {}, false));
  // The back key is passed as a fixed face, so it cannot make way and the move onto it is refused.
  check(!placeModule({}, key("a", 0, 0), key("a", 3, 3), {faceAt("__back", "back", 0, 0, 1, 1)}, true));
  // Column 7 plus a width of 2 gives 9, beyond the 8 columns.
  check(!placeModule({}, key("a", 7, 0, 2, 1), key("a", 0, 0), {}, true));

  // Here a stays put and grows over column 1, so b has to leave that cell.
  r = placeModule({key("b", 1, 0)}, key("a", 0, 0, 2, 1), key("a", 0, 0), {}, false);
  check(isValidPlacement(r) && positionOf(r, "b") != Pos({1, 0}));

  // A move made on the iPad comes back through the merge.
  auto faces = starterFaces();
  // The moving face is handed over separately and must not also be among the others, or it would
  // be in its own way. The result contains it again, so it can replace the page's whole module
  // list.
  std::vector<ModuleFace> others;
  std::optional<ModuleFace> focus;
  for (const auto& f : faces[0].modules)
    if (f.id == "focus")
      focus = f;
    else
      others.push_back(f);
  check(focus.has_value());
  ModuleFace target = *focus;
  target.x = 6;
  target.y = 3;
  r = placeModule(others, target, *focus, {}, true);
  check(r.has_value());
  faces[0].modules = *r;
  check(merge(starterDeck(), faces).has_value());
}

}  // namespace kestrune::selfcheck
