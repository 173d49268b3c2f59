#pragma once
// Ready-made pictures of what the canvas repeats many times: empty slots, key tile
// backgrounds (gradient and outline), widget tile backgrounds and key glyphs. A page of 48
// tiles would otherwise fill 48 anti-aliased gradients and stroke 48 glyph paths on every
// redraw, which is most of the cost of a frame while a module is being dragged. Pictures are kept per size and
// kind and dropped all at once when many sizes have piled up (the window was resized).
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <string_view>

class QPainter;

namespace kestrune::editor {

enum class TileSurface {
  EmptySlot,  // an empty cell's rounded slot
  Key,        // a key tile's plain gradient and outline
  AppKey,     // a key tile showing an application icon: the lighter gradient
  Widget,     // a widget tile's fill and outline
};

// Draws the surface of that kind filling the rectangle at `topLeft` of `size`, with
// corner radius `radius`. The picture is made once per kind, size, radius and pixel
// ratio of the painter's device.
void drawTileSurface(QPainter& painter, TileSurface kind, const QPointF& topLeft, const QSizeF& size, qreal radius);

// A rectangle with rounded corners of that radius, the outline of every tile part.
QPainterPath roundedRect(const QRectF& rect, qreal radius);

// Draws a glyph as drawGlyph does, from a picture made once per name, colour, size, line
// width and pixel ratio. For glyphs drawn on every redraw (key icons, the Back cell).
void drawGlyphPicture(QPainter& painter, std::string_view name, const QColor& color, const QRectF& rect,
                      qreal lineWidth);

}  // namespace kestrune::editor
