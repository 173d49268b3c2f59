/*
 * Decides where rectangles go on the module grid and how equal cells fill a box. placeRects splits
 * the other rectangles into those that stay and those the target covers, then settles the covered
 * ones one by one against a growing list of occupied places. It either returns a place for every
 * rectangle or nothing, so a caller never gets half a move. gridMetrics is independent of it and
 * works from sizes alone.
 */
#include "model/GridPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrune {

namespace {

// Sums of grid values arrive from outside (the iPad) and may be huge; saturate instead
// of overflowing so that such a rectangle simply lies off the grid.
std::int64_t sat(std::int64_t a, std::int64_t b) {
  // A sum can overflow only when both values have the same sign, so the sign of b tells which end
  // was passed.
  std::int64_t r;
  if (__builtin_add_overflow(a, b, &r))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return r;
}

}  // namespace

bool rectsOverlap(const GridRect& a, const GridRect& b) {
  // The right and lower edges are exclusive: x 0 with width 2 and x 2 only touch, since 2 < 2 is
  // false.
  return a.x < sat(b.x, b.w) && b.x < sat(a.x, a.w) && a.y < sat(b.y, b.h) && b.y < sat(a.y, a.h);
}

bool rectOnGrid(const GridRect& r) {
  return r.x >= 0 && r.y >= 0 && sat(r.x, r.w) <= kGridColumns && sat(r.y, r.h) <= kGridRows;
}

std::optional<std::vector<PlacedRect>> placeRects(const std::vector<GridRect>& others, const GridRect& target,
                                                  std::int64_t originX, std::int64_t originY,
                                                  const std::vector<GridRect>& kept, bool swap) {
  if (!rectOnGrid(target)) return std::nullopt;
  for (const auto& k : kept)
    if (rectsOverlap(target, k)) return std::nullopt;

  std::vector<std::size_t> displaced, staying;
  for (std::size_t i = 0; i < others.size(); ++i) (rectsOverlap(others[i], target) ? displaced : staying).push_back(i);

  std::vector<GridRect> occupied;
  for (auto i : staying) occupied.push_back(others[i]);
  // The target and the kept rectangles count as occupied before the search, so no displaced module
  // can land on them.
  occupied.push_back(target);
  occupied.insert(occupied.end(), kept.begin(), kept.end());
  auto isFree = [&](const GridRect& r) {
    return std::none_of(occupied.begin(), occupied.end(), [&](const GridRect& o) { return rectsOverlap(r, o); });
  };

  std::vector<PlacedRect> result;
  for (auto i : staying) result.push_back({i, others[i]});
  const std::size_t targetIndex = others.size();

  // The trade keeps the displaced module's own size at the origin. If that leaves the grid or
  // covers anything, the target included, the nearest-place search below takes over. With origin
  // (0,0) and a target at (1,0), a module two wide would reach into the target and cannot trade.
  if (swap && displaced.size() == 1) {
    const GridRect& d = others[displaced.front()];
    GridRect there{originX, originY, d.w, d.h};
    if (rectOnGrid(there) && isFree(there)) {
      result.push_back({displaced.front(), there});
      result.push_back({targetIndex, target});
      return result;
    }
  }

  // The order matters, as earlier modules choose first: top row first, then left to right, with
  // equal positions kept in input order.
  std::stable_sort(displaced.begin(), displaced.end(), [&](std::size_t a, std::size_t b) {
    if (others[a].y != others[b].y) return others[a].y < others[b].y;
    return others[a].x < others[b].x;
  });

  for (auto i : displaced) {
    const GridRect& d = others[i];
    std::optional<GridRect> best;
    // Distances use long double: the displaced module's own place can be anywhere.
    long double bestDistance = 0;
    // A module without a positive size, or larger than the grid, gets no candidate, and the whole
    // change is refused.
    if (d.w >= 1 && d.h >= 1 && d.w <= kGridColumns && d.h <= kGridRows) {
      for (std::int64_t y = 0; y <= kGridRows - d.h; ++y) {
        for (std::int64_t x = 0; x <= kGridColumns - d.w; ++x) {
          GridRect candidate{x, y, d.w, d.h};
          if (!isFree(candidate)) continue;
          long double dx = static_cast<long double>(x) - d.x;
          long double dy = static_cast<long double>(y) - d.y;
          long double distance = dx * dx + dy * dy;
          // The strict comparison keeps the first of equal distances, so the upper row wins, then
          // the left column. From (3,2), the places (3,1) and (2,2) are both at distance 1, and
          // (3,1) is taken.
          if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
          }
        }
      }
    }
    if (!best) return std::nullopt;
    // Marked as occupied at once, so that the next displaced module cannot choose the same cells.
    occupied.push_back(*best);
    result.push_back({i, *best});
  }
  result.push_back({targetIndex, target});
  return result;
}

GridMetrics gridMetrics(std::int64_t count, double width, double height, double spacing, double minCell, double maxCell,
                        double rowHeight) {
  // Written as a negation so that NaN is refused too.
  if (count <= 0 || !(width > 0) || !(height > 0)) return {1, 0, 0, 0, 0};
  // Quotients that are not finite (a zero or negative cell plus spacing) count as
  // nothing fitting: one column, one row.
  auto whole = [](double q) -> std::int64_t {
    if (!std::isfinite(q)) return 0;
    // Clamped before the cast, because converting a double outside the integer's range is
    // undefined.
    return static_cast<std::int64_t>(std::clamp(std::trunc(q), -1e15, 1e15));
  };
  GridMetrics m;
  // n cells have only n - 1 gaps, so one spacing is added to the width. Width 320, spacing 10 and
  // minCell 100 give 330 / 110 = 3 columns.
  std::int64_t fit = whole((width + spacing) / (minCell + spacing));
  m.columns = fit <= 0 ? 1 : std::min(count, fit);
  auto roundUp = [](std::int64_t a, std::int64_t b) { return a / b + (a % b != 0 ? 1 : 0); };
  std::int64_t rowsNeeded = roundUp(count, m.columns);
  std::int64_t rowsFit = whole((height + spacing) / (rowHeight + spacing));
  // One row is kept even when the box is too low for it.
  std::int64_t rows = std::max<std::int64_t>(std::min(rowsNeeded, rowsFit), 1);
  std::int64_t capacity;
  // A product too large for the type is surely above count, so count can stand in for it.
  if (__builtin_mul_overflow(m.columns, rows, &capacity)) capacity = count;
  m.shown = std::min(capacity, count);
  std::int64_t usedColumns = std::min(m.shown, m.columns);
  std::int64_t usedRows = roundUp(m.shown, m.columns);
  // For 320 wide, 3 columns and spacing 10 this is (320 - 20) / 3 = 100. A maxCell of 90 would
  // leave 30 over, and insetX takes half of it, 15.
  m.cellWidth = std::min((width - static_cast<double>(m.columns - 1) * spacing) / m.columns, maxCell);
  m.insetX = (width - (static_cast<double>(usedColumns - 1) * spacing + usedColumns * m.cellWidth)) / 2;
  double insetY = (height - (static_cast<double>(usedRows - 1) * spacing + usedRows * rowHeight)) / 2;
  // A row taller than the box starts at its top edge instead of above it.
  m.insetY = insetY < 0 ? 0 : insetY;
  return m;
}

}  // namespace kestrune
