#pragma once
// The tiles of the canvas: a key-like module (key, folder, display key) as a key with a
// gradient, an application icon or a glyph and its label; every other module as a dark
// widget tile carrying its preview face. Also the selection ring and resize handle.
#include <QRectF>

#include "editor/GridGeometry.h"
#include "model/Deck.h"

class QPainter;

namespace kestrune::editor {

// The module's tile rectangle: its cells inset by 3 on every side.
QRectF tileRect(const Module& module, const GridGeometry& grid);

// The 20 by 20 corner square of a module's cells that grabs a resize when the module is
// selected; the handle is drawn inside it.
QRectF resizeHandleArea(const Module& module, const GridGeometry& grid);

// True for the types drawn as keys: "key", "folder" and "display".
bool isKeyLike(const std::string& type);

// Draws one module's tile, and its selection marks when `selected`.
void drawTile(QPainter& painter, const Module& module, const GridGeometry& grid, bool selected);

}  // namespace kestrune::editor
