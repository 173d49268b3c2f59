/*
 * Fits square cells into a canvas size and converts both ways between cells and points, all from
 * the side and left edge that forSize works out.
 */
#include "editor/GridGeometry.h"

#include <algorithm>
#include <cmath>

namespace kestrune::editor {

GridGeometry GridGeometry::forSize(const QSizeF& size) {
  GridGeometry g;
  g.cell = std::max<qreal>(1, std::min(size.height() / gridRows, size.width() / gridColumns));
  g.x0 = (size.width() - gridColumns * g.cell) / 2;
  return g;
}

QRectF GridGeometry::cellRect(std::int64_t column, std::int64_t row, std::int64_t w, std::int64_t h) const {
  return QRectF(x0 + cell * static_cast<qreal>(column), cell * static_cast<qreal>(row), cell * static_cast<qreal>(w),
                cell * static_cast<qreal>(h));
}

// Floor, not truncation: with x0 = 100 and cell = 100, x = 60 gives column -1, not 0.
GridCell GridGeometry::cellAt(const QPointF& point) const {
  return {static_cast<std::int64_t>(std::floor((point.x() - x0) / cell)),
          static_cast<std::int64_t>(std::floor(point.y() / cell))};
}

qreal GridGeometry::tileRadius() const { return std::min<qreal>(14, 0.16 * cell); }

}  // namespace kestrune::editor
