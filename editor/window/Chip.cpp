/*
 * Draws a fixed-size round button and forwards its clicks to onClick, which is looked up at click
 * time and may be empty.
 */
#include "editor/window/Chip.h"

#include <QPainter>

#include "editor/ThemeColor.h"

namespace kestrune::editor {

Chip::Chip(const QString& text, bool selected, QWidget* parent) : QAbstractButton(parent), selected_(selected) {
  setText(text);
  setFixedSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
  // Reached by Tab only, so a mouse click does not move the focus here.
  setFocusPolicy(Qt::TabFocus);
  setAccessibleName(accessibleLabel(text));
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onClick) onClick();
  });
}

QString Chip::accessibleLabel(const QString& text) { return text == "+" ? QStringLiteral("Add page") : "Page " + text; }

void Chip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  // The chip's own two fills, light for the page on the canvas.
  p.setBrush(selected_ ? QColor(218, 215, 208) : QColor(58, 56, 54));
  p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
  QFont font = this->font();
  font.setPixelSize(13);
  font.setBold(true);
  p.setFont(font);
  p.setPen(selected_ ? QColor(30, 30, 30) : themeColor(Theme::text));
  p.drawText(rect(), Qt::AlignCenter, text());
  if (hasFocus()) {
    p.setPen(QPen(systemAccentColor(), 1.5));
    // Without this the ring would be filled over the number. Its stroke covers 0.25 to 1.75 pixels
    // from the edge, just outside the disc, which starts at 2.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

}  // namespace kestrune::editor
