#pragma once
// Text on the canvas: the desktop's interface font at a pixel size and weight, drawn
// left-aligned from the top-left corner of a rectangle and clipped to it.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace kestrune::editor {

// The application font at `pixelSize` logical pixels and the given weight.
QFont canvasFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);
// The same font with digits of equal width, for clocks and counters.
QFont digitFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

enum class TextFit {
  Elide,  // one line, cut at the tail with "…" when too long (clock and timer faces too:
          // a digit cut in half reads as another one)
  Wrap,   // broken at word boundaries; only whole lines are drawn, the last one elided
          // when text is left over
};

void drawCanvasText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                    TextFit fit = TextFit::Elide);

}  // namespace kestrune::editor
