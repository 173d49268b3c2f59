/*
 * Shows texts of unknown length in whatever room a widget gets, cutting them with an ellipsis. The
 * label and the button keep their full text; their size hints let a layout make them narrower than
 * that text, and each paint works out from the current size what fits, so a resize needs no extra
 * step. Both cut through the same one-line helper. Tool tips carry text as typed.
 */
#include "editor/window/FittedText.h"

#include <QAction>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

namespace kestrune::editor {

namespace {

// A button's text is written with "&&" for "&" (no mnemonic); drawn as the user typed it.
QString asTyped(const QString& buttonText) {
  // Replacing does not rescan its output, so a typed "a&&b", stored as "a&&&&b", comes back as
  // "a&&b".
  QString out = buttonText;
  out.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return out;
}

// Qt guesses whether a tool tip is markup, so a name like "<b>x</b>" would lose its tags; such
// text is escaped first.
QString toolTipOf(const QString& text) {
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

constexpr int chevronRoom = 22;  // the chevron and the gap before it

}  // namespace

void setPlainToolTip(QWidget* widget, const QString& text) {
  widget->setToolTip(toolTipOf(text));
  // The description takes the raw text, as the escaped form would put markup into it.
  widget->setAccessibleDescription(text);
}

void setPlainToolTip(QAction* action, const QString& text) { action->setToolTip(toolTipOf(text)); }

// Line feeds become spaces because the result is drawn on one line. A negative width, which a very
// narrow button yields, counts as 0.
QString elidedLine(const QString& text, const QFont& font, int width) {
  QString line = text;
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return QFontMetrics(font).elidedText(line, Qt::ElideRight, std::max(0, width));
}

FittedLabel::FittedLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize FittedLabel::sizeHint() const {
  const QFontMetrics fm(font());
  const int width = std::min(maxWidth_, fm.horizontalAdvance(text()) + 2);
  return {width, fm.lineSpacing()};
}

// Zero width lets the layout squeeze the label instead of a long text widening the window.
QSize FittedLabel::minimumSizeHint() const { return {0, QFontMetrics(font()).lineSpacing()}; }

QStringList FittedLabel::shownLines() const {
  QStringList shown;
  const QRect box = contentsRect();
  if (text().isEmpty() || box.width() <= 0) return shown;
  QTextLayout layout(text(), font());
  QTextOption option;
  // A word wider than the box is broken inside rather than running over the edge.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  const int lineHeight = QFontMetrics(font()).lineSpacing();
  // A 40 pixel box with 16 pixel lines has room for 2: the first wraps normally, the second takes
  // the rest. A box lower than one line still gets one.
  const int room = std::max(1, box.height() / std::max(1, lineHeight));
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(box.width());
    if (shown.size() == room - 1) {
      // The last line that fits takes the rest of the text, cut at the tail.
      shown << elidedLine(text().mid(line.textStart()), font(), box.width());
      break;
    }
    // The space left at a wrap would shift centred or right-aligned lines.
    shown << text().mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return shown;
}

void FittedLabel::paintEvent(QPaintEvent*) {
  const QStringList lines = shownLines();
  if (lines.isEmpty()) return;
  QPainter p(this);
  p.setFont(font());
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  const QRect box = contentsRect();
  const int lineHeight = QFontMetrics(font()).lineSpacing();
  const int block = lineHeight * static_cast<int>(lines.size());
  int y = box.top();
  // Two 16 pixel lines in a 40 pixel box start 4 pixels down when centred; with neither flag they
  // stay at the top.
  if (alignment() & Qt::AlignVCenter)
    y += (box.height() - block) / 2;
  else if (alignment() & Qt::AlignBottom)
    y += box.height() - block;
  const Qt::Alignment across = alignment() & Qt::AlignHorizontal_Mask;
  for (const QString& line : lines) {
    p.drawText(QRect(box.left(), y, box.width(), lineHeight), across | Qt::AlignVCenter | Qt::TextSingleLine, line);
    y += lineHeight;
  }
}

PageButton::PageButton(QWidget* parent) : QToolButton(parent) {
  setPopupMode(QToolButton::InstantPopup);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Must agree with textRect(): a name 100 wide asks for 128, and textRect() takes off 26, leaving
// 102.
QSize PageButton::sizeHint() const {
  const QFontMetrics fm(font());
  // A pixel or two to spare: the advance is rounded, the cut is measured exactly.
  return {qCeil(QFontMetricsF(font()).horizontalAdvance(asTyped(text()))) + 2 + chevronRoom + 4, fm.height() + 8};
}

// Leaves room for one wide letter and the ellipsis beside the chevron.
QSize PageButton::minimumSizeHint() const {
  const QFontMetrics fm(font());
  return {fm.horizontalAdvance(QStringLiteral("M\u2026")) + chevronRoom + 4, fm.height() + 8};
}

QRect PageButton::textRect() const { return rect().adjusted(2, 0, -(chevronRoom + 2), 0); }

QString PageButton::shownText() const { return elidedLine(asTyped(text()), font(), textRect().width()); }

void PageButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
  p.setFont(font());
  p.setPen(ink);
  const QString shown = shownText();
  const QRect text = textRect();
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  // The chevron of a pull-down, right after the name.
  const qreal x = text.left() + QFontMetricsF(font()).horizontalAdvance(shown) + 8;
  const qreal y = height() / 2.0;
  QPainterPath chevron;
  // Placed after the shown text, not at the button's edge; its 10 pixels plus the gap of 8 fit in
  // chevronRoom.
  chevron.moveTo(x, y - 3);
  chevron.lineTo(x + 5, y + 2.5);
  chevron.lineTo(x + 10, y - 3);
  p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(chevron);
  // The base class's painting is replaced entirely, so keyboard focus would be invisible without
  // this ring.
  if (hasFocus()) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
  }
}

}  // namespace kestrune::editor
