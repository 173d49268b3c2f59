#pragma once
// Where modules go when one module of a page is moved or resized on the 8×6 grid: the
// changed module takes exactly the place asked for, a single covered module may trade
// places with it, and every other covered module goes to the nearest free place.
#include <cstdint>
#include <optional>
#include <vector>

#include "model/DeckValidation.h"  // the grid's size

namespace kestrune {

struct GridRect {
  std::int64_t x = 0, y = 0, w = 1, h = 1;
  bool operator==(const GridRect&) const = default;
};

// Overlap of the covered cells; rectangles that only touch do not overlap.
bool rectsOverlap(const GridRect& a, const GridRect& b);
bool rectOnGrid(const GridRect& r);

// The rule over bare rectangles. Gives, for every rectangle of `others` then the
// target, its place in the result order: a list of (index, rectangle) where index
// counts into `others` and others.size() stands for the target. Nothing when the change
// cannot be made.
struct PlacedRect {
  std::size_t index;
  GridRect rect;
};
std::optional<std::vector<PlacedRect>> placeRects(const std::vector<GridRect>& others, const GridRect& target,
                                                  std::int64_t originX, std::int64_t originY,
                                                  const std::vector<GridRect>& kept, bool swap);

// The rule over faces (any record with x, y, w, h; every other field is carried along):
// the page's other modules, the changed module at its requested place, the module as it
// was (only its x and y are read), rectangles nothing may cover, and whether a single
// covered module may trade places. Gives every face of `others` plus the target, with
// new positions where modules moved, or nothing when the change cannot be made.
template <class Face>
std::optional<std::vector<Face>> placeModule(const std::vector<Face>& others, const Face& target, const Face& origin,
                                             const std::vector<Face>& kept, bool swap) {
  auto rectOf = [](const Face& f) { return GridRect{f.x, f.y, f.w, f.h}; };
  std::vector<GridRect> otherRects, keptRects;
  otherRects.reserve(others.size());
  for (const auto& f : others) otherRects.push_back(rectOf(f));
  for (const auto& f : kept) keptRects.push_back(rectOf(f));
  auto placed = placeRects(otherRects, rectOf(target), origin.x, origin.y, keptRects, swap);
  if (!placed) return std::nullopt;
  std::vector<Face> result;
  result.reserve(placed->size());
  for (const auto& p : *placed) {
    Face f = p.index < others.size() ? others[p.index] : target;
    f.x = p.rect.x;
    f.y = p.rect.y;
    f.w = p.rect.w;
    f.h = p.rect.h;
    result.push_back(std::move(f));
  }
  return result;
}

// Equal items laid out in rows inside a box.
struct GridMetrics {
  std::int64_t columns = 1;
  std::int64_t shown = 0;
  double cellWidth = 0;
  double insetX = 0;
  double insetY = 0;
};
GridMetrics gridMetrics(std::int64_t count, double width, double height, double spacing, double minCell, double maxCell,
                        double rowHeight);

}  // namespace kestrune
