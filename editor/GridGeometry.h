#pragma once
// Where the 8 by 6 grid lies in a canvas of a given size. Always derived afresh from the
// current size: cells are square, as large as both dimensions allow, the grid centred
// horizontally and set against the top edge.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cstdint>

namespace kestrune::editor {

inline constexpr int gridColumns = 8;
inline constexpr int gridRows = 6;

struct GridCell {
  std::int64_t column = 0;
  std::int64_t row = 0;
  bool operator==(const GridCell&) const = default;
};

struct GridGeometry {
  qreal cell = 1;  // side of one cell, at least 1
  qreal x0 = 0;    // left edge of column 0

  static GridGeometry forSize(const QSizeF& size);

  // The rectangle of a block of cells; nothing is clamped.
  QRectF cellRect(std::int64_t column, std::int64_t row, std::int64_t w = 1, std::int64_t h = 1) const;
  // The cell under a point, not clamped: points beside or below the grid give columns
  // and rows outside 0…7 and 0…5.
  GridCell cellAt(const QPointF& point) const;
  // Corner radius of empty cells, the Back cell, drop targets and previews.
  qreal slotRadius() const { return 0.16 * cell; }
  // Corner radius of tiles: like the slots but never above 14.
  qreal tileRadius() const;
};

}  // namespace kestrune::editor
