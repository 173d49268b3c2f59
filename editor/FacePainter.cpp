/*
 * Paints a module's preview: its type name as a caption, and below it a face picked by type from a
 * table of functions. The clock and calendar read the current time and date, the timer and water
 * faces take a setting from the module, and the others show fixed samples. Each face lays itself
 * out from the edges of the body rectangle it is given, through the same few helpers for text,
 * bars, glyphs and rounded fills. A type without a table entry gets the caption alone.
 */
#include "editor/FacePainter.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>

#include "editor/CanvasText.h"
#include "editor/Glyphs.h"
#include "editor/ThemeColor.h"
#include "editor/core/EditorTables.h"
#include "model/DisplayTexts.h"

namespace kestrune::editor {

namespace {

qreal clampTo(qreal v, qreal lo, qreal hi) { return std::min(hi, std::max(lo, v)); }

// fillPath takes its colour directly and leaves the painter's pen and brush alone, so no save and
// restore is needed. Smooth corners depend on the render hint the caller has set.
void fillRounded(QPainter& p, const QRectF& r, qreal radius, const QColor& color) {
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  p.fillPath(path, color);
}

// The badge red of the desktop's notification counters.
const QColor badgeRed(255, 59, 48);

using Face = void (*)(QPainter&, const Module&, const QRectF&);

// The locale's short time of day in hours and minutes (some locales' short form carries
// seconds; the face never shows them).
QString hoursAndMinutes(const QTime& time) {
  // Takes the separator along with the seconds: "HH:mm:ss" becomes "HH:mm", and "h:mm:ss AP"
  // becomes "h:mm AP".
  static const QRegularExpression seconds(QStringLiteral("[.:]?s+"));
  QString format = QLocale().timeFormat(QLocale::ShortFormat);
  format.remove(seconds);
  return QLocale().toString(time, format.trimmed());
}

void clockFace(QPainter& p, const Module&, const QRectF& b) {
  const QString time = hoursAndMinutes(QTime::currentTime());
  // The size follows the body height within limits: 50 px high asks for 30 px text, while 20 px
  // high would give 12 and is held at 16.
  drawCanvasText(p, b, time, digitFont(clampTo(b.height() * 0.6, 16, 44), QFont::Light), themeColor(Theme::accent));
}

void timerFace(QPainter& p, const Module& m, const QRectF& b) {
  char text[32];
  // Pads to two digits, so 5 gives "05:00", and 120 gives "120:00"; without a length it shows
  // "25:00". The buffer has room for the longest 64-bit number with its suffix.
  std::snprintf(text, sizeof text, "%02lld:00", static_cast<long long>(m.length.value_or(25)));
  drawCanvasText(p, b, QString::fromLatin1(text), digitFont(clampTo(b.height() * 0.5, 16, 34), QFont::Light),
                 themeColor(Theme::accent));
}

void waterFace(QPainter& p, const Module& m, const QRectF& b) {
  const QString text =
      QStringLiteral("0/8 \u00B7 every ") + QString::fromStdString(intervalLabel(m.every.value_or(60)));
  drawCanvasText(p, b, text, canvasFont(clampTo(b.height() * 0.4, 14, 24), QFont::Light), themeColor(Theme::accent));
}

void weatherFace(QPainter& p, const Module&, const QRectF& b) {
  drawGlyph(p, "partly", themeColor(Theme::text), QRectF(b.left(), b.top(), 26, 26));
  // Starts 32 px in, past the 26 px glyph and a 6 px gap. In a body no wider than that the width
  // is not positive and drawCanvasText draws nothing.
  drawCanvasText(p, QRectF(b.left() + 32, b.top(), b.width() - 32, 26), QStringLiteral("21\u00B0"),
                 digitFont(20, QFont::Light), themeColor(Theme::accent));
}

void calendarFace(QPainter& p, const Module&, const QRectF& b) {
  const QString day = QLocale().toString(QDate::currentDate(), QStringLiteral("ddd d"));
  drawCanvasText(p, QRectF(b.left(), b.top(), b.width(), 24), day, canvasFont(16, QFont::DemiBold),
                 themeColor(Theme::text));
  drawCanvasText(p, QRectF(b.left(), b.top() + 26, b.width(), 14), QStringLiteral("No events today"), canvasFont(10),
                 themeColor(Theme::muted));
}

void nowPlayingFace(QPainter& p, const Module&, const QRectF& b) {
  drawGlyph(p, "music", themeColor(Theme::text), QRectF(b.left(), b.top(), 20, 20));
  drawCanvasText(p, QRectF(b.left() + 28, b.top() + 2, b.width() - 28, 16), QStringLiteral("Not playing"),
                 canvasFont(12, QFont::DemiBold), themeColor(Theme::text));
  // Measured from the bottom edge, unlike the title, so a taller body widens the space between
  // them.
  drawBar(p, QRectF(b.left(), b.bottom() - 8, b.width(), 4), 0.3);
}

void volumeFace(QPainter& p, const Module&, const QRectF& b) {
  drawGlyph(p, "speaker", themeColor(Theme::text), QRectF(b.left(), b.center().y() - 10, 20, 20));
  drawBar(p, QRectF(b.left() + 28, b.center().y() - 2, std::max<qreal>(0, b.width() - 28), 4), 0.6);
}

void statsFace(QPainter& p, const Module&, const QRectF& b) {
  const std::array<std::pair<const char*, double>, 2> rows = {{{"CPU", 0.35}, {"MEM", 0.6}}};
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // Rows are 22 px apart. The 4 px bar starts 5 px down, which centres it on the 14 px label.
    const qreal y = b.top() + 22 * static_cast<qreal>(k);
    drawCanvasText(p, QRectF(b.left(), y, 34, 14), QString::fromLatin1(rows[k].first), canvasFont(10),
                   themeColor(Theme::muted));
    drawBar(p, QRectF(b.left() + 38, y + 5, std::max<qreal>(0, b.width() - 38), 4), rows[k].second);
  }
}

void aiFace(QPainter& p, const Module&, const QRectF& b) {
  drawBar(p, QRectF(b.left(), b.top() + 6, b.width(), 4), 0.45);
  drawBar(p, QRectF(b.left(), b.top() + 26, b.width(), 4), 0.2);
}

void shortcutsFace(QPainter& p, const Module&, const QRectF& b) {
  // Three keys share the width left by two 6 px gaps: a body 132 px wide gives 40 px each. They do
  // not shrink below 20 px.
  const qreal w = std::max<qreal>(20, (b.width() - 12) / 3);
  const qreal h = std::min<qreal>(26, b.height());
  for (int k = 0; k < 3; ++k)
    fillRounded(p, QRectF(b.left() + k * (w + 6), b.top(), w, h), 6, themeColor(Theme::keyTop));
}

void todoFace(QPainter& p, const Module&, const QRectF& b) {
  const std::array<const char*, 3> samples = {"Call the bank", "Send the invoice", "Book flights"};
  for (int k = 0; k < 3; ++k) {
    const qreal y = b.top() + 24 * k;
    // The last of three rows starts at 48 and needs 20, so a body 68 px high shows all three and
    // one of 67 shows two.
    if (b.bottom() < y + 20) break;  // rows that do not fit are left out whole
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(themeColor(Theme::muted), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(b.left() + 1, y + 3, 14, 14));
    p.restore();
    drawCanvasText(p, QRectF(b.left() + 22, y, std::max<qreal>(0, b.width() - 22), 20), QString::fromUtf8(samples[k]),
                   canvasFont(11), themeColor(Theme::text));
  }
}

// Serves several types in the table. The square is centred and at most 44 px, less when the body
// is smaller; the badge keeps its size and sticks out 6 px to the right and 5 px above.
void badgeFace(QPainter& p, const Module&, const QRectF& b) {
  const qreal s = std::min({qreal(44), b.width(), b.height()});
  const QRectF square(b.center().x() - s / 2, b.center().y() - s / 2, s, s);
  fillRounded(p, square, 10, themeColor(Theme::keyTop));
  const QRectF badge(square.right() - 10, square.top() - 5, 16, 16);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(badgeRed);
  p.drawEllipse(badge);
  p.restore();
  drawCanvasText(p, badge.translated(0, 1), QStringLiteral("3"), canvasFont(10, QFont::Bold), Qt::white);
}

void mottoFace(QPainter& p, const Module&, const QRectF& b) {
  // Leaves the bottom 16 px to the attribution: its 14 px line and a 2 px gap. The font size comes
  // from the whole body height, so 50 px asks for 17; wrapping elides what does not fit.
  drawCanvasText(p, QRectF(b.left(), b.top(), b.width(), std::max<qreal>(0, b.height() - 16)),
                 QStringLiteral("\u201CWell begun is half done.\u201D"),
                 canvasFont(clampTo(b.height() * 0.34, 11, 20), QFont::Light), themeColor(Theme::text), TextFit::Wrap);
  drawCanvasText(p, QRectF(b.left(), b.bottom() - 14, b.width(), 14), QStringLiteral("\u2014 Aristotle"),
                 canvasFont(10), themeColor(Theme::muted));
}

void clipboardFace(QPainter& p, const Module&, const QRectF& b) {
  const std::array<const char*, 3> samples = {"Meeting notes for Friday\u2026", "https://example.com/report",
                                              "cmd+shift+4"};
  for (int k = 0; k < 3; ++k) {
    const qreal y = b.top() + 26 * k;
    // Strips are 22 px high with 4 px between them, so all three need a body of 74 px.
    if (b.bottom() < y + 22) break;
    fillRounded(p, QRectF(b.left(), y, b.width(), 22), 6, themeColor(Theme::keyTop));
    drawCanvasText(p, QRectF(b.left() + 8, y + 4, b.width() - 16, 14), QString::fromUtf8(samples[k]), canvasFont(10),
                   themeColor(Theme::muted));
  }
}

void displaysFace(QPainter& p, const Module&, const QRectF& b) {
  // The disc stays 4 px short of the body height, up to 30 px; a body of 4 px or less leaves
  // nothing to draw.
  const qreal d = std::min<qreal>(30, b.height() - 4);
  if (d <= 0) return;
  for (int k = 0; k < 2; ++k) {
    const QRectF disc(b.left() + k * (d + 10), b.top(), d, d);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(themeColor(Theme::keyTop));
    p.drawEllipse(disc);
    p.restore();
    // A quarter of the disc is cut from each side, so a 30 px disc holds a 15 px glyph.
    drawGlyph(p, "display", themeColor(Theme::text), disc.adjusted(d * 0.25, d * 0.25, -d * 0.25, -d * 0.25));
  }
}

// Keys are matched exactly against the module's type. The functions share one signature, so a face
// that needs no settings still takes the module and leaves it unnamed.
const std::map<std::string, Face, std::less<>>& faces() {
  static const std::map<std::string, Face, std::less<>> table = {
      {"clock", clockFace},         {"timer", timerFace},       {"water", waterFace},
      {"weather", weatherFace},     {"calendar", calendarFace}, {"nowplaying", nowPlayingFace},
      {"volume", volumeFace},       {"stats", statsFace},       {"ai", aiFace},
      {"shortcuts", shortcutsFace}, {"todo", todoFace},         {"messages", badgeFace},
      {"mail", badgeFace},          {"reminders", badgeFace},   {"motto", mottoFace},
      {"clipboard", clipboardFace}, {"displays", displaysFace},
  };
  return table;
}

}  // namespace

void drawBar(QPainter& painter, const QRectF& rect, double fraction) {
  const qreal radius = rect.height() / 2;
  fillRounded(painter, rect, radius, QColor(5, 6, 6));
  // The filled part is at least as wide as the bar is high, so a fraction of 0 still shows a round
  // dot: a 100 by 4 bar fills 30 px at 0.3 and 4 px at 0. Nothing caps the fraction, so the caller
  // keeps it at 1 or below for the fill to stay on the track.
  const QRectF fill(rect.left(), rect.top(), std::max<qreal>(rect.height(), fraction * rect.width()), rect.height());
  fillRounded(painter, fill, radius, themeColor(Theme::accent));
}

void drawFace(QPainter& painter, const Module& module, const QRectF& face) {
  drawCanvasText(painter, QRectF(face.left(), face.top(), face.width(), 14),
                 QString::fromStdString(moduleTypeName(module.type)), canvasFont(10, QFont::Medium),
                 themeColor(Theme::muted));
  // The body begins 2 px below the 14 px caption. Its height stops at 0 for a face shorter than 16
  // px, so the faces never compute with a negative one.
  const QRectF body(face.left(), face.top() + 16, face.width(), std::max<qreal>(0, face.height() - 16));
  const auto& table = faces();
  if (const auto found = table.find(module.type); found != table.end()) found->second(painter, module, body);
}

}  // namespace kestrune::editor
