/*
 * Paints a deck page and turns mouse, key and drag input into callbacks. The page and the
 * selection are only read here: input ends in onSelect, onMove, onResize, onDelete or onDrop, and
 * the owner sets the new values. A press on a module fills drag_, moves turn it into the clamped
 * preview_, and the release clears both and reports the landing; dropTarget_ marks the landing
 * place of library drags. Painting, hit testing and drops all take their cells from
 * gridGeometry(), so they agree at any size.
 */
#include "editor/GridView.h"

#include <QAccessible>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <utility>

#include "editor/Glyphs.h"
#include "editor/GridAccessible.h"
#include "editor/ThemeColor.h"
#include "editor/TilePainter.h"
#include "editor/TileSurfaces.h"
#include "editor/core/EditorTables.h"
#include "model/Vocabulary.h"

namespace kestrune::editor {

namespace {

// Half open: x = 2 with w = 2 covers columns 2 and 3, not 4.
bool covers(const CellRect& r, std::int64_t column, std::int64_t row) {
  return r.x <= column && column < r.x + r.w && r.y <= row && row < r.y + r.h;
}

QPainterPath roundedSlot(const QRectF& r, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  return path;
}

}  // namespace

GridView::GridView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  setAttribute(Qt::WA_OpaquePaintEvent);  // every paint covers the whole view
  installGridAccessibleFactory();
}

GridView::~GridView() = default;

GridGeometry GridView::gridGeometry() const { return GridGeometry::forSize(QSizeF(size())); }

// The result points into the page's module list, so it must not be used after a callback that may
// replace the page.
const Module* GridView::findModule(const std::string& id) const {
  if (!page) return nullptr;
  for (const auto& m : page->modules)
    if (m.id == id) return &m;
  return nullptr;
}

const Module* GridView::selectedModule() const { return selectedId ? findModule(*selectedId) : nullptr; }

// Places count from 0 in the model and from 1 in the label: x = 2, y = 0, 2 by 1 ends in "column
// 3, row 1, 2 by 1". Without a title the type name appears twice.
std::string GridView::accessibleLabel(const Module& m) {
  const std::string typeName = moduleTypeName(m.type);
  return (m.title ? *m.title : typeName) + ", " + typeName + ", column " + std::to_string(m.x + 1) + ", row " +
         std::to_string(m.y + 1) + ", " + std::to_string(m.w) + " by " + std::to_string(m.h);
}

void GridView::paintGrid(QPainter& p) const {
  const GridGeometry grid = gridGeometry();
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setPen(Qt::NoPen);
  p.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), themeColor(Theme::window));

  std::vector<CellRect> occupied;
  if (page)
    for (const auto& m : page->modules) occupied.push_back({m.x, m.y, m.w, m.h});
  // The Back cell counts as taken, so no empty slot is drawn under its dashed outline.
  if (folderPage) occupied.push_back({0, 0, 1, 1});

  for (int row = 0; row < gridRows; ++row)
    for (int column = 0; column < gridColumns; ++column) {
      const bool taken =
          std::any_of(occupied.begin(), occupied.end(), [&](const CellRect& r) { return covers(r, column, row); });
      if (!taken) {
        const QRectF slot = grid.cellRect(column, row).adjusted(3, 3, -3, -3);
        drawTileSurface(p, TileSurface::EmptySlot, slot.topLeft(), slot.size(), grid.slotRadius());
      }
    }

  if (folderPage) {
    const QRectF back = grid.cellRect(0, 0).adjusted(3, 3, -3, -3);
    QPen dashed(themeColor(Theme::hairline), 1);
    dashed.setDashPattern({4, 4});
    p.strokePath(roundedSlot(back, grid.slotRadius()), dashed);
    const qreal dx = back.width() * 0.3, dy = back.height() * 0.3;
    drawGlyphPicture(p, "back", themeColor(Theme::muted), back.adjusted(dx, dy, -dx, -dy), 2.2);
  }

  // Page order puts later modules on top; mousePressEvent searches backwards to match.
  if (page)
    for (const auto& m : page->modules) drawTile(p, m, grid, selectedId && *selectedId == m.id);

  const QColor accent = systemAccentColor();
  // Drawn after the tiles so that the target and the preview stay visible over them.
  if (dropTarget_) {
    const QPainterPath slot = roundedSlot(
        grid.cellRect(dropTarget_->x, dropTarget_->y, dropTarget_->w, dropTarget_->h).adjusted(3, 3, -3, -3),
        grid.slotRadius());
    QColor fill = accent;
    fill.setAlphaF(0.2);
    p.fillPath(slot, fill);
    p.strokePath(slot, QPen(accent, 2));
  }
  if (preview_) {
    QPen dashed(accent, 2);
    // Qt measures dashes in pen widths; this is 5 on, 4 off in points.
    dashed.setDashPattern({2.5, 2});
    p.strokePath(roundedSlot(grid.cellRect(preview_->x, preview_->y, preview_->w, preview_->h).adjusted(3, 3, -3, -3),
                             grid.slotRadius()),
                 dashed);
  }
  p.restore();
}

void GridView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintGrid(painter);
}

void GridView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  const QPointF point = event->position();
  const GridGeometry grid = gridGeometry();
  if (const Module* selected = selectedModule(); selected && resizeHandleArea(*selected, grid).contains(point)) {
    // The handle wins over moving and over any other module under the point.
    drag_ = Drag{Drag::Kind::Resize, selected->id, {}};
    return;
  }
  const GridCell cell = grid.cellAt(point);
  const Module* hit = nullptr;
  if (page)
    for (auto it = page->modules.rbegin(); it != page->modules.rend(); ++it)
      if (covers({it->x, it->y, it->w, it->h}, cell.column, cell.row)) {
        hit = &*it;
        break;
      }
  if (hit) {
    const std::string id = hit->id;  // the callback may replace the page
    // Keeps which cell of the module was gripped: pressing column 4 of a module at x = 3 stores 1,
    // so the tile does not jump under the pointer. Worked out before onSelect, while hit is still
    // valid.
    const Drag move{Drag::Kind::Move, id, {cell.column - hit->x, cell.row - hit->y}};
    if (onSelect) onSelect(id);
    drag_ = move;
  } else {
    if (onSelect) onSelect(std::nullopt);
    drag_.reset();
  }
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
  if (!drag_) {
    update();
    return;
  }
  const GridCell cell = gridGeometry().cellAt(event->position());
  const Module* m = findModule(drag_->id);
  if (!m) return;
  if (drag_->kind == Drag::Kind::Move) {
    // With w = 3, the pointer in column 7 and a grip of 1, the wanted 6 is cut to 8 - 3 = 5. Only
    // the grid bounds count here, not other modules.
    const std::int64_t x = std::min(gridColumns - m->w, std::max<std::int64_t>(0, cell.column - drag_->grab.column));
    const std::int64_t y = std::min(gridRows - m->h, std::max<std::int64_t>(0, cell.row - drag_->grab.row));
    preview_ = CellRect{x, y, m->w, m->h};
  } else {
    // A type without a size entry gets no preview, so the release reports nothing for it.
    const auto size = moduleSize(m->type);
    if (!size) return;
    // The top-left corner stays; the grid edge and the type's maximum win over its minimum.
    const std::int64_t w = std::min({gridColumns - m->x, static_cast<std::int64_t>(size->maxW),
                                     std::max<std::int64_t>(cell.column - m->x + 1, size->minW)});
    // The + 1 counts the cell under the pointer: row 3 with y = 2 asks for a height of 2, before
    // the limits apply.
    const std::int64_t h = std::min({gridRows - m->y, static_cast<std::int64_t>(size->maxH),
                                     std::max<std::int64_t>(cell.row - m->y + 1, size->minH)});
    preview_ = CellRect{m->x, m->y, w, h};
  }
  update();
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  // Both are taken and cleared before a callback runs, so the callback finds no gesture under way.
  // A press without a move leaves no preview, so a plain click reports only the selection.
  const std::optional<Drag> gesture = std::exchange(drag_, std::nullopt);
  const std::optional<CellRect> landing = std::exchange(preview_, std::nullopt);
  if (gesture && landing) {
    // Looked up again by id, as the page may have changed during the drag. A module that is gone,
    // or a landing equal to its present place or size, reports nothing.
    if (const Module* m = findModule(gesture->id)) {
      if (gesture->kind == Drag::Kind::Resize) {
        if ((landing->w != m->w || landing->h != m->h) && onResize) onResize(gesture->id, landing->w, landing->h);
      } else {
        if ((landing->x != m->x || landing->y != m->y) && onMove) onMove(gesture->id, landing->x, landing->y);
      }
    }
  }
  update();
}

void GridView::keyPressEvent(QKeyEvent* event) {
  const Module* m = selectedModule();
  if (!m) {
    // QWidget's handler ignores the event, so keys pressed with nothing selected go on to the
    // parent.
    QWidget::keyPressEvent(event);
    return;
  }
  const std::string id = m->id;
  switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
      if (onDelete) onDelete(id);
      return;
    case Qt::Key_Left:
      // At the edge the clamp gives the present place and onMove is still called: x = 0 stays 0.
      if (onMove) onMove(id, std::max<std::int64_t>(0, m->x - 1), m->y);
      return;
    case Qt::Key_Right:
      if (onMove) onMove(id, std::min<std::int64_t>(m->x + 1, gridColumns - m->w), m->y);
      return;
    case Qt::Key_Down:
      if (onMove) onMove(id, m->x, std::min<std::int64_t>(m->y + 1, gridRows - m->h));
      return;
    case Qt::Key_Up:
      if (onMove) onMove(id, m->x, std::max<std::int64_t>(0, m->y - 1));
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

// Empty when the data does not read as a library payload, names no type, or names one without a
// size. Otherwise a block of the type's minimum size with its top-left cell under the pointer,
// pulled inside the grid: minW = 2 at column 7 lands at 6.
std::optional<CellRect> GridView::dropSpot(const QMimeData* data, const QPointF& position) const {
  const auto info = readLibraryPayload(data);
  if (!info) return std::nullopt;
  const auto type = info->find("type");
  if (type == info->end()) return std::nullopt;
  const auto size = moduleSize(type->second);
  if (!size) return std::nullopt;
  const GridCell cell = gridGeometry().cellAt(position);
  return CellRect{std::min<std::int64_t>(gridColumns - size->minW, std::max<std::int64_t>(0, cell.column)),
                  std::min<std::int64_t>(gridRows - size->minH, std::max<std::int64_t>(0, cell.row)), size->minW,
                  size->minH};
}

void GridView::dragEnterEvent(QDragEnterEvent* event) {
  dropTarget_ = dropSpot(event->mimeData(), event->position());
  update();
  // After an ignored enter Qt sends this widget no moves and no drop for the drag.
  if (dropTarget_) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void GridView::dragMoveEvent(QDragMoveEvent* event) {
  dropTarget_ = dropSpot(event->mimeData(), event->position());
  update();
  if (dropTarget_) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void GridView::dragLeaveEvent(QDragLeaveEvent*) {
  dropTarget_.reset();
  update();
}

void GridView::dropEvent(QDropEvent* event) {
  const auto info = readLibraryPayload(event->mimeData());
  const auto target = dropSpot(event->mimeData(), event->position());
  // Qt sends no leave event after a drop, so the highlight has to be cleared here.
  dropTarget_.reset();
  update();
  if (!info || !target) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  if (onDrop) onDrop(*info, target->x, target->y);
}

}  // namespace kestrune::editor
