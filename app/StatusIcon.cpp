#include "app/StatusIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrune::app {

namespace {

struct Shape {
  double x, y, w, h, radius;
  bool outline;
};

// On a 3 by 3 grid of 14/3-unit cells with 1.5-unit gaps from 0.5; two cells with their
// gap are 65/6 units.
constexpr double kCell = 14.0 / 3.0;
constexpr double kTwo = 65.0 / 6.0;
constexpr double kRight = 0.5 + kTwo + 1.5;
constexpr double kMiddle = 0.5 + kCell + 1.5;
constexpr double kBottom = kMiddle + kCell + 1.5;
constexpr Shape kShapes[] = {
    {0.5, 0.5, kTwo, kCell, 1.5, true},                           // wide key, top left
    {0.5 + 1.85, 0.5 + 1.85, kTwo / 2, 29.0 / 30.0, 0.4, false},  // the bar inside it
    {kRight, 0.5, kCell, kCell, 1.0, true},                       // key, top right
    {0.5, kMiddle, kTwo, kTwo, 1.6, false},                       // large block, lower left
    {kRight, kMiddle, kCell, kCell, 1.1, false},                  // key, middle right
    {kRight, kBottom, kCell, kCell, 1.0, true},                   // key, bottom right
};

}  // namespace

QImage drawStatusIcon(int pixels, const QColor& color) {
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(pixels / 18.0, pixels / 18.0);
  for (const auto& s : kShapes) {
    if (s.outline) {
      const double inset = 0.625;
      p.setPen(QPen(color, 1.25));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(s.x + inset, s.y + inset, s.w - 2 * inset, s.h - 2 * inset), s.radius, s.radius);
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawRoundedRect(QRectF(s.x, s.y, s.w, s.h), s.radius, s.radius);
    }
  }
  return image;
}

QIcon statusIcon(const QColor& color) {
  QIcon icon;
  for (int size : {16, 18, 22, 24, 32, 36, 44, 48, 64, 96, 128})
    icon.addPixmap(QPixmap::fromImage(drawStatusIcon(size, color)));
  return icon;
}

}  // namespace kestrune::app
