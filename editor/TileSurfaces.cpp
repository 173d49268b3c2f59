#include "editor/TileSurfaces.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "editor/Glyphs.h"
#include "editor/ThemeColor.h"

namespace kestrune::editor {

namespace {

constexpr std::size_t maxPictures = 256;

void paintSurface(QPainter& p, TileSurface kind, const QRectF& t, qreal r) {
  switch (kind) {
    case TileSurface::EmptySlot:
      p.fillPath(roundedRect(t, r), themeColor(Theme::emptyCell));
      return;
    case TileSurface::Key:
    case TileSurface::AppKey: {
      const bool app = kind == TileSurface::AppKey;
      QLinearGradient gradient(QPointF(t.center().x(), t.top()), QPointF(t.center().x(), t.bottom()));
      gradient.setColorAt(0, themeColor(app ? Theme::appKeyTop : Theme::keyTop));
      gradient.setColorAt(1, themeColor(app ? Theme::appKeyBottom : Theme::keyBottom));
      p.fillPath(roundedRect(t, r), gradient);
      QColor outline = themeColor(Theme::hairline);
      outline.setAlphaF(0.6);
      p.strokePath(roundedRect(t.adjusted(0.5, 0.5, -0.5, -0.5), r), QPen(outline, 1));
      return;
    }
    case TileSurface::Widget: {
      const QPainterPath path = roundedRect(t, r);
      p.fillPath(path, themeColor(Theme::widget));
      p.strokePath(path, QPen(themeColor(Theme::hairline), 1));
      return;
    }
  }
}

qint64 quantize(qreal v) { return static_cast<qint64>(std::llround(v * 64)); }

// Draws what `paint` draws inside `bounds` through a picture kept under `key`. The
// picture is made for the painter's pixel ratio and for where `bounds` falls inside a
// device pixel, so the result matches drawing directly, anti-aliased edges included.
// `paint` draws in the painter's own coordinates; what it draws must depend on nothing
// but the key and the position of `bounds`.
void drawThroughPicture(QPainter& painter, std::string key, const QRectF& bounds,
                        const std::function<void(QPainter&)>& paint) {
  if (painter.transform().type() > QTransform::TxTranslate) {
    painter.save();
    paint(painter);
    painter.restore();
    return;
  }
  static std::map<std::string, QImage, std::less<>> pictures;
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QPointF device = painter.deviceTransform().map(bounds.topLeft());
  const QPointF phase(device.x() - std::floor(device.x()), device.y() - std::floor(device.y()));
  key += '|' + std::to_string(quantize(phase.x())) + ',' + std::to_string(quantize(phase.y())) + '|' +
         std::to_string(quantize(ratio)) + '|' + std::to_string(quantize(bounds.width())) + ',' +
         std::to_string(quantize(bounds.height()));
  const QPointF offset = phase / ratio;  // where bounds' corner lies inside the picture
  auto found = pictures.find(key);
  if (found == pictures.end()) {
    if (pictures.size() >= maxPictures) pictures.clear();
    QImage image(static_cast<int>(std::ceil(bounds.width() * ratio + phase.x())) + 1,
                 static_cast<int>(std::ceil(bounds.height() * ratio + phase.y())) + 1,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
      QPainter p(&image);
      p.translate(offset - bounds.topLeft());
      paint(p);
    }
    found = pictures.emplace(std::move(key), std::move(image)).first;
  }
  painter.drawImage(bounds.topLeft() - offset, found->second);
}

}  // namespace

QPainterPath roundedRect(const QRectF& r, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  return path;
}

void drawGlyphPicture(QPainter& painter, std::string_view name, const QColor& color, const QRectF& rect,
                      qreal lineWidth) {
  const qreal side = std::min(rect.width(), rect.height());
  if (!(side > 0)) return;
  // The stroke reaches past the 24-unit square by half its width; the picture has room for it.
  const qreal margin = std::ceil(lineWidth * side / 24.0);
  const QRectF square(rect.topLeft(), QSizeF(side, side));
  const std::string key =
      "glyph|" + std::string(name) + '|' + std::to_string(color.rgba()) + '|' + std::to_string(quantize(lineWidth));
  drawThroughPicture(painter, key, square.adjusted(-margin, -margin, margin, margin),
                     [&](QPainter& p) { drawGlyph(p, name, color, square, lineWidth); });
}

void drawTileSurface(QPainter& painter, TileSurface kind, const QPointF& topLeft, const QSizeF& size, qreal radius) {
  if (size.width() <= 0 || size.height() <= 0) return;
  const QRectF tile(topLeft, size);
  const std::string key = "surface|" + std::to_string(static_cast<int>(kind)) + '|' + std::to_string(quantize(radius));
  drawThroughPicture(painter, key, tile.adjusted(-1, -1, 1, 1), [&](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    paintSurface(p, kind, tile, radius);
  });
}

}  // namespace kestrune::editor
