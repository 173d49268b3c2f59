/*
 * Supplies the palette, labels and escaped titles that the sheets and the popover are built from;
 * noteLabel() builds on plainLabel(), so its text is plain as well.
 */
#include "editor/sheets/SheetWidgets.h"

#include "editor/ThemeColor.h"

namespace kestrune::editor {

QPalette editorPalette() {
  QPalette p;
  const QColor text = themeColor(Theme::text);
  const QColor muted = themeColor(Theme::muted);
  p.setColor(QPalette::Window, themeColor(Theme::inspector));
  p.setColor(QPalette::Base, themeColor(Theme::emptyCell));
  p.setColor(QPalette::AlternateBase, themeColor(Theme::keyTop));
  p.setColor(QPalette::Button, themeColor(Theme::appKeyBottom));
  p.setColor(QPalette::Light, themeColor(Theme::appKeyTop));
  p.setColor(QPalette::Midlight, themeColor(Theme::appKeyTop));
  p.setColor(QPalette::Mid, themeColor(Theme::hairline));
  p.setColor(QPalette::Dark, themeColor(Theme::window));
  p.setColor(QPalette::Shadow, QColor(0, 0, 0));
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
    p.setColor(role, text);
  p.setColor(QPalette::PlaceholderText, muted);
  p.setColor(QPalette::ToolTipBase, themeColor(Theme::keyTop));
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::Highlight, themeColor(Theme::accent));
  p.setColor(QPalette::HighlightedText, themeColor(Theme::window));
  // Must come after the general colours: setColor without a group writes every group and would
  // undo these. lighter(150) multiplies the brightness by 1.5, so a value of 80 becomes 120.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, themeColor(Theme::hairline).lighter(150));
  return p;
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  // Set before the text, so that Qt does not examine the text for markup first.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

QLabel* noteLabel(const QString& text, const Rgba& colour, int pixelSize, int maxWidth) {
  auto* label = plainLabel(text);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  label->setFont(font);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, themeColor(colour));
  label->setPalette(p);
  // Zero, the default, leaves the width unlimited.
  if (maxWidth > 0) label->setMaximumWidth(maxWidth);
  return label;
}

// "R&D" becomes "R&&D", which Qt draws as "R&D" instead of underlining the D.
QString literalTitle(const std::string& text) { return QString::fromStdString(text).replace('&', "&&"); }

}  // namespace kestrune::editor
