#pragma once
// The editor's 41 line icons. Each is one path in a 24 by 24 design space (origin top
// left, y down), stroked with round caps and joins and never filled, so one picture
// serves every size from a library row to a large key.
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace kestrune::editor {

// Every glyph name: the 32 key icon names followed by "micoff", "speakeroff", "cloud",
// "partly", "back", "clock", "sliders", "list" and "stats".
const std::vector<std::string>& glyphNames();

// A fresh path of the named glyph in design units, or nothing for an unknown name
// (names match exactly, case included).
std::optional<QPainterPath> glyphPath(std::string_view name);

// One open or closed polyline: a move to the first point and a line to each following
// one. No points add nothing; one point only moves.
void addPolyline(const std::vector<QPointF>& points, QPainterPath& path);

// Strokes the glyph into `rect`, anchored at its top-left corner and scaled so its 24-unit
// square fills the rectangle's shorter side. `lineWidth` is in design units (2 in icons,
// 2.2 on the canvas). An unknown name or an inactive painter draws nothing; the result is
// always true, so it can stand wherever a drawing handler is expected.
bool drawGlyph(QPainter& painter, std::string_view name, const QColor& color, const QRectF& rect,
               qreal lineWidth = 2.0);

// A transparent square image of the glyph, `side` logical pixels wide, at the given
// device pixel ratio: the icons of the library rows.
QImage glyphImage(std::string_view name, const QColor& color, int side, qreal devicePixelRatio = 1.0);

}  // namespace kestrune::editor
