/*
 * Checks the rules for placing a module on a page grid of 8 columns by 6 rows and the measurements
 * of a grid of cells. For placement, each case gives the other modules, the wanted rectangle, the
 * place it came from, rectangles to keep free and whether swapping is allowed. The result is
 * rendered as one string, so positions, sizes and order are compared together. Measurements are
 * compared field by field.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/GridPlacement.h"

using namespace kestrune;

namespace {

struct Face {
  std::string id;
  std::int64_t x = 0, y = 0, w = 1, h = 1;
  std::string extra;  // stands for the fields the rule carries along untouched
};

// Sets extra to a marker that render looks for, so modules built here reveal it if placement loses
// fields it does not use.
Face key(std::string id, std::int64_t x, std::int64_t y, std::int64_t w = 1, std::int64_t h = 1) {
  return {std::move(id), x, y, w, h, "keep"};
}

// "id@x,y[wxh]" entries joined by spaces, in result order; "none" for no result.
std::string render(const std::optional<std::vector<Face>>& faces) {
  if (!faces) return "none";
  std::string out;
  for (const auto& f : *faces) {
    if (!out.empty()) out += ' ';
    out += f.id + "@" + std::to_string(f.x) + "," + std::to_string(f.y);
    if (f.w != 1 || f.h != 1) out += "[" + std::to_string(f.w) + "x" + std::to_string(f.h) + "]";
    // Checked for each module of a result, so a placement case also proves that the extra field
    // came through.
    EXPECT_EQ(f.extra, "keep");
  }
  return out;
}

// Fills all cells but the top left one, 8 × 6 − 1 = 47 keys, so only a single 1x1 module can still
// find room.
std::vector<Face> fullPageKeys() {
  std::vector<Face> faces;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      if (x || y) faces.push_back(key("k" + std::to_string(x) + "-" + std::to_string(y), x, y));
  return faces;
}

TEST(GridPlacement, PlaceModule) {
  struct Case {
    const char* name;
    std::vector<Face> others;
    Face target, origin;
    // Rectangles that the target may not cover; a target on one of them is refused rather than
    // moved.
    std::vector<Face> kept;
    bool swap;
    std::string expected;
  };
  // Results list the untouched modules first, then the displaced ones, then the target. A
  // displaced module goes to the nearest free place, and equal distances are settled by scanning
  // rows from the top and each row from the left: pushed off 1,0, "b" takes 0,0 before 2,0 or 1,1.
  // On the full page the first displaced key takes 0,0 and the second finds nothing, so no partial
  // result is returned. With x and w both at INT64_MAX, the bounds check must not add them.
  const Case cases[] = {
      {"swap", {key("b", 1, 0)}, key("a", 1, 0), key("a", 0, 0), {}, true, "b@0,0 a@1,0"},
      {"no swap: first of equal distances in scan order",
       {key("b", 1, 0)},
       key("a", 1, 0),
       key("a", 0, 0),
       {},
       false,
       "b@0,0 a@1,0"},
      {"swap of a 2x2",
       {key("f", 6, 3, 2, 2)},
       key("t", 6, 3, 2, 2),
       key("t", 4, 3, 2, 2),
       {},
       true,
       "f@4,3[2x2] t@6,3[2x2]"},
      {"swap not fitting falls back to nearest",
       {key("c", 2, 0, 2, 2)},
       key("a", 2, 0),
       key("a", 0, 0),
       {},
       true,
       "c@0,0[2x2] a@2,0"},
      {"two displaced keys in row order; the first placed is avoided",
       {key("k0", 0, 1), key("k1", 1, 1), key("k2", 2, 1), key("k3", 3, 1)},
       key("w", 1, 1, 2, 1),
       key("w", 0, 4, 2, 1),
       {},
       false,
       "k0@0,1 k3@3,1 k1@1,0 k2@2,0 w@1,1[2x1]"},
      {"two displaced keys do not swap",
       {key("b", 0, 0), key("c", 1, 0)},
       key("a", 0, 0, 2, 1),
       key("a", 5, 5),
       {},
       true,
       "b@0,1 c@2,0 a@0,0[2x1]"},
      {"resize pushes a neighbour",
       {key("b", 1, 0)},
       key("a", 0, 0, 2, 1),
       key("a", 0, 0),
       {},
       false,
       "b@2,0 a@0,0[2x1]"},
      {"kept rectangle", {}, key("a", 0, 0), key("a", 3, 3), {key("__back", 0, 0)}, true, "none"},
      {"off the grid to the right", {}, key("a", 7, 0, 2, 1), key("a", 0, 0), {}, true, "none"},
      {"off the grid below", {}, key("a", 0, 5, 1, 2), key("a", 0, 0), {}, true, "none"},
      {"negative column", {}, key("a", -1, 0), key("a", 0, 0), {}, true, "none"},
      {"huge values never overflow",
       {key("b", 0, 0)},
       key("a", INT64_MAX, 0, INT64_MAX, 1),
       key("a", 0, 0),
       {},
       true,
       "none"},
      {"one displaced without room fails the whole change",
       fullPageKeys(),
       key("z", 1, 0, 2, 1),
       key("z", 0, 0),
       {},
       false,
       "none"},
      {"touching edges do not overlap",
       {key("b", 2, 0, 2, 1)},
       key("a", 0, 0, 2, 1),
       key("a", 0, 3),
       {},
       true,
       "b@2,0[2x1] a@0,0[2x1]"},
      {"swap target off grid tries nearest",
       {key("b", 0, 0, 2, 1)},
       key("a", 0, 0),
       key("a", 7, 0),
       {},
       true,
       "b@1,0[2x1] a@0,0"},
      {"displaced module larger than the grid",
       {key("b", 0, 0, 9, 1)},
       key("a", 0, 0),
       key("a", 3, 3),
       {},
       false,
       "none"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(render(placeModule(c.others, c.target, c.origin, c.kept, c.swap)), c.expected) << c.name;
}

TEST(GridPlacement, GridMetrics) {
  struct Case {
    std::int64_t count;
    double width, height;
    std::int64_t columns, shown;
    double cellWidth, insetX, insetY;
  };
  // Worked through for 213 wide: two columns of at least 68 with a gap of 8 fit, but three need
  // 220. Half of 205 would be 102.5, so the cell width is capped at 88, and the inset is (213 − 2
  // × 88 − 8) / 2 = 14.5. At height 224 two rows of 81 fit, leaving (224 − 170) / 2 = 27, so four
  // of the five cells are shown. Columns stay at 1 even when nothing is shown.
  const Case cases[] = {
      {0, 213, 106, 1, 0, 0, 0, 0},        {2, 213, 106, 2, 2, 88, 14.5, 12.5}, {3, 213, 106, 2, 2, 88, 14.5, 12.5},
      {3, 325, 106, 3, 3, 88, 22.5, 12.5}, {1, 88, 106, 1, 1, 88, 0, 12.5},     {3, 88, 106, 1, 1, 88, 0, 12.5},
      {5, 213, 224, 2, 4, 88, 14.5, 27},   {2, 0, 106, 1, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto m = gridMetrics(c.count, c.width, c.height, 8, 68, 88, 81);
    EXPECT_EQ(m.columns, c.columns) << c.count << " " << c.width;
    EXPECT_EQ(m.shown, c.shown) << c.count << " " << c.width;
    EXPECT_DOUBLE_EQ(m.cellWidth, c.cellWidth) << c.count << " " << c.width;
    EXPECT_DOUBLE_EQ(m.insetX, c.insetX) << c.count << " " << c.width;
    EXPECT_DOUBLE_EQ(m.insetY, c.insetY) << c.count << " " << c.width;
  }
  // The gap of −68 cancels the least width of 68, so a column step of zero must not end up as a
  // divisor.
  auto odd = gridMetrics(INT64_MAX, 1e9, 1e9, -68, 68, 88, 81);  // no fault on silly input
  EXPECT_GE(odd.columns, 1);
}

}  // namespace
