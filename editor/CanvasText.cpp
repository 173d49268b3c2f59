#include "editor/CanvasText.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace kestrune::editor {

namespace {

void drawWrapped(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0;
  std::vector<QTextLine> lines;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(rect.width());
    line.setPosition(QPointF(0, y));
    y += line.height();
    if (y > rect.height() + 0.5) break;
    lines.push_back(line);
  }
  layout.endLayout();
  if (lines.empty()) return;
  const QTextLine& last = lines.back();
  const bool textLeft = last.textStart() + last.textLength() < text.size();
  const std::size_t whole = textLeft ? lines.size() - 1 : lines.size();
  for (std::size_t i = 0; i < whole; ++i) lines[i].draw(&painter, rect.topLeft());
  if (textLeft) {
    const QString rest = text.mid(last.textStart()).simplified();
    const QString shown = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, rect.width());
    painter.drawText(QRectF(rect.left(), rect.top() + last.y(), rect.width(), last.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
  }
}

// Labels repeat on every redraw; each is shaped and elided once per text, font and
// width. The store is emptied when it grows large (the clock face makes a new text each
// minute).
const QStaticText& singleLine(const QString& text, const QFont& font, qreal width) {
  using Key = std::tuple<QString, QString, qint64>;
  static std::map<Key, QStaticText> lines;
  const Key key{text, font.key(), static_cast<qint64>(std::llround(width * 64))};
  auto found = lines.find(key);
  if (found == lines.end()) {
    if (lines.size() >= 1024) lines.clear();
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
    QStaticText line(shown);
    line.setTextFormat(Qt::PlainText);
    line.setPerformanceHint(QStaticText::AggressiveCaching);
    line.prepare(QTransform(), font);
    found = lines.emplace(key, std::move(line)).first;
  }
  return found->second;
}

// The canvas's sizes were chosen with the macOS system font, which sets "Calculator" at
// 12 px semibold 56 px wide (4.67 em): so a one-cell key's label fits. Interface fonts
// here are often wider (DejaVu Sans: 68.7 px). The canvas takes the family's condensed
// face when it has one (never a synthetic squeeze) and scales its sizes down to the
// design width, by at most 15 %, so labels fit as those sizes intend.
struct CanvasFace {
  bool condensed = false;
  qreal scale = 1;
};

const CanvasFace& canvasFace() {
  static std::map<QString, CanvasFace> faces;
  const QFont base = QApplication::font();
  auto found = faces.find(base.family());
  if (found != faces.end()) return found->second;
  CanvasFace face;
  QFont probe = base;
  probe.setPixelSize(120);
  probe.setWeight(QFont::DemiBold);
  QFont narrow = probe;
  narrow.setStretch(QFont::SemiCondensed);
  if (QFontInfo(narrow).styleName().contains(QStringLiteral("Condensed"), Qt::CaseInsensitive)) {
    face.condensed = true;
    probe = narrow;
  }
  constexpr qreal designEm = 56.0 / 12.0;
  const qreal em = QFontMetricsF(probe).horizontalAdvance(QStringLiteral("Calculator")) / 120.0;
  if (em > 0) face.scale = std::clamp(designEm / em, 0.85, 1.0);
  return faces.emplace(base.family(), face).first->second;
}

// Whether the family's condensed face comes in this weight (DejaVu's has no light one):
// a light clock stays light rather than narrow.
bool condensedHas(QFont::Weight weight) {
  static std::map<std::pair<QString, int>, bool> answers;
  const QFont base = QApplication::font();
  const auto key = std::make_pair(base.family(), static_cast<int>(weight));
  auto found = answers.find(key);
  if (found != answers.end()) return found->second;
  QFont wide = base;
  wide.setWeight(weight);
  QFont narrow = wide;
  narrow.setStretch(QFont::SemiCondensed);
  // The faces' style names tell: "Condensed Bold" serves "Bold", "Condensed" serves the
  // regular face, nothing condensed serves "ExtraLight".
  auto weightWords = [](QString style) {
    style.remove(QStringLiteral("Condensed"), Qt::CaseInsensitive);
    style = style.simplified();
    for (const char* regular : {"Book", "Regular", "Normal", "Roman"})
      if (style.compare(QLatin1String(regular), Qt::CaseInsensitive) == 0) return QString();
    return style;
  };
  const bool served = QFontInfo(narrow).styleName().contains(QStringLiteral("Condensed"), Qt::CaseInsensitive) &&
                      weightWords(QFontInfo(narrow).styleName()) == weightWords(QFontInfo(wide).styleName());
  return answers.emplace(key, served).first->second;
}

}  // namespace

QFont canvasFont(qreal pixelSize, QFont::Weight weight) {
  const CanvasFace& face = canvasFace();
  QFont font = QApplication::font();
  if (face.condensed && condensedHas(weight)) font.setStretch(QFont::SemiCondensed);
  font.setPixelSize(std::max(1, qRound(pixelSize * face.scale)));
  font.setWeight(weight);
  return font;
}

QFont digitFont(qreal pixelSize, QFont::Weight weight) {
  // Most interface fonts already carry tabular figures; asking for the fixed-pitch hint
  // only keeps the font's family, so digits stay as the desktop draws them.
  QFont font = canvasFont(pixelSize, weight);
  font.setFixedPitch(true);
  return font;
}

void drawCanvasText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                    TextFit fit) {
  if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0) return;
  painter.save();
  painter.setFont(font);
  painter.setPen(color);
  if (fit == TextFit::Wrap) {
    painter.setClipRect(rect, Qt::IntersectClip);
    drawWrapped(painter, rect, text, font);
  } else {
    const QStaticText& line = singleLine(text, font, rect.width());
    const QSizeF size = line.size();
    if (size.width() > rect.width() + 0.5 || size.height() > rect.height() + 0.5)
      painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawStaticText(rect.topLeft(), line);
  }
  painter.restore();
}

}  // namespace kestrune::editor
