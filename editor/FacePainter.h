#pragma once
// The preview faces of widget tiles: a header with the widget's name and a small picture
// of what the widget shows, drawn from fixed sample values (only the clock and the
// calendar read the current time). Never the live state.
#include <QRectF>

#include "model/Deck.h"

class QPainter;

namespace kestrune::editor {

// Draws the face of a widget module into the face rectangle. A type without a face of
// its own shows only the header, which for an unknown type is the type text itself.
void drawFace(QPainter& painter, const Module& module, const QRectF& face);

// A progress bar: a dark rounded track over the whole rectangle and an amber fill of
// `fraction` of its width, never narrower than the bar is tall (so 0 still shows a dot).
// The fraction is not clamped.
void drawBar(QPainter& painter, const QRectF& rect, double fraction);

}  // namespace kestrune::editor
