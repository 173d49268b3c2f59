/*
 * Turns a module and the grid geometry into a finished tile. The cells give the tile rectangle,
 * the module type chooses between the key and widget drawing, and the selection marks go on last
 * so that they lie over the tile. Backgrounds and glyphs come from the shared picture cache, while
 * application icons, text and faces are drawn directly.
 */
#include "editor/TilePainter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "editor/AppIcon.h"
#include "editor/CanvasText.h"
#include "editor/FacePainter.h"
#include "editor/Glyphs.h"
#include "editor/ThemeColor.h"
#include "editor/TileSurfaces.h"
#include "model/DeckFaces.h"

namespace kestrune::editor {

namespace {

// Only a key that opens an application shows that application's icon.
std::optional<QIcon> tileIcon(const Module& m) {
  if (m.type != "key" || !m.action || m.action->type != "app") return std::nullopt;
  return appIcon(m.action->value);
}

// The type wins over everything else, so a folder or display key ignores an icon set on it. For
// other keys an explicit icon comes before the one derived from the action.
std::string keyGlyph(const Module& m) {
  if (m.type == "folder") return "folder";
  if (m.type == "display") return "display";
  if (m.icon) return *m.icon;
  if (m.action) return actionIcon(*m.action);
  return "app";
}

void drawKeyTile(QPainter& p, const Module& m, const QRectF& t, qreal r) {
  const auto icon = tileIcon(m);
  drawTileSurface(p, icon ? TileSurface::AppKey : TileSurface::Key, t.topLeft(), t.size(), r);

  // Follows the shorter side within limits: 80 gives 28.8, while 50 would give 18 and is raised to
  // 20, and 120 would give 43.2 and is cut to 34.
  const qreal side = std::clamp<qreal>(std::min(t.width(), t.height()) * 0.36, 20, 34);
  const QRectF iconSquare(t.left() + 12, t.top() + 12, side, side);
  if (icon) {
    // Application icons get 2 more on each side than a glyph, and whole pixels because QIcon
    // paints into an integer rectangle.
    icon->paint(&p, iconSquare.adjusted(-2, -2, 2, 2).toAlignedRect());
  } else {
    drawGlyphPicture(p, keyGlyph(m), themeColor(Theme::text), iconSquare, 2.2);
  }

  // Only a missing title falls back to the id; a title that is set but empty leaves the label
  // blank.
  const std::string& label = m.title ? *m.title : m.id;
  drawCanvasText(p, QRectF(t.left() + 12, t.bottom() - 32, t.width() - 24, 18), QString::fromStdString(label),
                 canvasFont(12, QFont::DemiBold), themeColor(Theme::text));
  if (m.type == "folder")
    drawCanvasText(p, QRectF(t.left() + 12, t.bottom() - 17, t.width() - 24, 14), QStringLiteral("Folder"),
                   canvasFont(10), themeColor(Theme::muted));
}

void drawWidgetTile(QPainter& p, const Module& m, const QRectF& t, qreal r) {
  drawTileSurface(p, TileSurface::Widget, t.topLeft(), t.size(), r);
  // A face drawn for a larger tile (two discs in a one-cell tile) stays inside its own.
  p.save();
  // Intersecting keeps a clip the painter already has; replacing it could let the face draw
  // outside that area.
  p.setClipRect(t, Qt::IntersectClip);
  drawFace(p, m, t.adjusted(12, 10, -12, -10));
  p.restore();
}

void drawSelection(QPainter& p, const Module& m, const GridGeometry& grid, const QRectF& t, qreal r) {
  const QColor accent = systemAccentColor();
  // The pen is centred 1.5 outside the tile and is 3 wide, so the ring fills exactly the 3 that
  // tileRect() leaves to the edge of the cells and does not reach into a neighbour's cells.
  p.strokePath(roundedRect(t.adjusted(-1.5, -1.5, 1.5, 1.5), r + 1), QPen(accent, 3));
  // The visible mark is 8 by 8, in the middle of the 20 by 20 area that reacts to the mouse.
  p.fillPath(roundedRect(resizeHandleArea(m, grid).adjusted(6, 6, -6, -6), 2), accent);
}

}  // namespace

QRectF tileRect(const Module& module, const GridGeometry& grid) {
  return grid.cellRect(module.x, module.y, module.w, module.h).adjusted(3, 3, -3, -3);
}

QRectF resizeHandleArea(const Module& module, const GridGeometry& grid) {
  const QRectF cells = grid.cellRect(module.x, module.y, module.w, module.h);
  // Measured from the cells and not from the inset tile, so the area reaches 3 past the tile's
  // right and bottom edges.
  return QRectF(cells.right() - 20, cells.bottom() - 20, 20, 20);
}

bool isKeyLike(const std::string& type) { return type == "key" || type == "folder" || type == "display"; }

void drawTile(QPainter& painter, const Module& module, const GridGeometry& grid, bool selected) {
  const QRectF t = tileRect(module, grid);
  const qreal r = grid.tileRadius();
  painter.save();
  if (isKeyLike(module.type))
    drawKeyTile(painter, module, t, r);
  else
    drawWidgetTile(painter, module, t, r);
  if (selected) drawSelection(painter, module, grid, t, r);
  painter.restore();
}

}  // namespace kestrune::editor
