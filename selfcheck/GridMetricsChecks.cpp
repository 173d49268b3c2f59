/*
 * Fits items into a grid of fixed spacing and cell bounds and checks how many columns and cells
 * come out; items that do not fit are left out, not squeezed in.
 */
#include "model/GridPlacement.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

KESTRUNE_SELFCHECK_GROUP(141, gridMetricsChecks) {
  auto metrics = [](std::int64_t count, double width, double height) {
    return gridMetrics(count, width, height, 8, 68, 88, 81);
  };
  expectEqual(metrics(0, 213, 106).shown, 0);
  auto two = metrics(2, 213, 106);
  // The inset centres the columns: two cells of 88 and one gap of 8 take 184 of 213, and half of
  // the remaining 29 is 14.5.
  check(two.columns == 2 && two.shown == 2 && two.cellWidth == 88 && two.insetX == 14.5);
  auto three = metrics(3, 213, 106);
  check(three.columns == 2 && three.shown == 2);
  auto wide = metrics(3, 325, 106);
  check(wide.columns == 3 && wide.shown == 3);
  auto narrow = metrics(1, 88, 106);
  check(narrow.columns == 1 && narrow.shown == 1);
  expectEqual(metrics(3, 88, 106).shown, 1);
  // Height adds rows: the same width still gives two columns, so four cells shown means two rows,
  // and the fifth item is left out.
  auto tall = metrics(5, 213, 224);
  check(tall.columns == 2 && tall.shown == 4 && tall.insetY >= 0);
}

}  // namespace kestrune::selfcheck
