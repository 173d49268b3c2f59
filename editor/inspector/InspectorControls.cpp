#include "editor/inspector/InspectorControls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "editor/ThemeColor.h"
#include "editor/window/DarkLook.h"
#include "editor/window/FittedText.h"

namespace kestrune::editor {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

void setTextColor(QWidget* widget, const Rgba& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, themeColor(colour));
  palette.setColor(QPalette::Text, themeColor(colour));
  widget->setPalette(palette);
}

// The height a wrapping label needs at that width. A label whose text was never set (an
// empty one) has no text layout and answers -1, which is no minimum height.
int wrappedHeight(const QLabel* label, int width) { return std::max(0, label->heightForWidth(width)); }

}  // namespace

QString literalText(const std::string& text) {
  QString out = qt(text);
  out.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return out;
}

QComboBox* makePopup(const std::vector<std::string>& titles, int selected, std::function<void(int index)> chosen) {
  auto* popup = new QComboBox;
  followsParentLook(popup);
  for (const auto& title : titles) popup->addItem(qt(title));
  const bool listed = selected >= 0 && selected < static_cast<int>(titles.size());
  if (!titles.empty()) popup->setCurrentIndex(listed ? selected : 0);
  popup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // `activated` comes only from the user, and also when the shown row is chosen again.
  QObject::connect(popup, &QComboBox::activated, popup, [chosen = std::move(chosen)](int index) {
    if (index >= 0 && chosen) chosen(index);
  });
  return popup;
}

QLineEdit* makeTextField(const std::string& text, const std::string& placeholder,
                         std::function<void(const std::string& text)> ended) {
  auto* field = new QLineEdit(qt(text));
  field->setPlaceholderText(qt(placeholder));
  field->setMinimumWidth(160);
  QObject::connect(field, &QLineEdit::editingFinished, field, [field, ended = std::move(ended)] {
    // Saved from here on: a rebuild shows what the deck then holds, not this text.
    field->setModified(false);
    if (ended) ended(field->text().toStdString());
  });
  return field;
}

QPushButton* makeButton(const std::string& title, std::function<void()> pressed) {
  auto* button = new QPushButton(literalText(title));
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, button, [pressed = std::move(pressed)] {
    if (pressed) pressed();
  });
  return button;
}

QWidget* labelRow(const std::string& label, QWidget* control) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* text = plainLabel(label);
  text->setFixedWidth(72);
  setTextColor(text, Theme::muted);
  // A label longer than its column wraps rather than being cut ("Second time zone").
  text->setWordWrap(true);
  text->setMinimumHeight(wrappedHeight(text, 72));
  layout->addWidget(text, 0, Qt::AlignVCenter);
  layout->addWidget(control, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  if (control->accessibleName().isEmpty() && !label.empty()) control->setAccessibleName(qt(label));
  return row;
}

QWidget* sideBySide(const std::vector<QWidget*>& controls, int spacing) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* control : controls) layout->addWidget(control, 0, Qt::AlignVCenter);
  return row;
}

QLabel* noteLabel(const std::string& text, int width) {
  auto* note = plainLabel(text);
  note->setWordWrap(true);
  note->setFixedWidth(width);
  note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont font = note->font();
  font.setPixelSize(12);
  note->setFont(font);
  // Room for the whole text at its width; the columns do not grow a wrapped label.
  note->setMinimumHeight(wrappedHeight(note, width));
  setTextColor(note, Theme::muted);
  return note;
}

QLabel* fittedNote(const std::string& text, int lines, int width) {
  auto* note = new FittedLabel;
  note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont font = note->font();
  font.setPixelSize(12);
  note->setFont(font);
  note->setFixedSize(width, lines * QFontMetrics(font).lineSpacing());
  note->setMaxWidth(width);
  setTextColor(note, Theme::muted);
  setNoteText(note, qt(text));
  return note;
}

void setNoteText(QLabel* note, const QString& text) {
  note->setText(text);
  if (auto* fitted = qobject_cast<FittedLabel*>(note)) {
    // Its height is fixed; what does not fit is cut, the tool tip has all of it.
    setPlainToolTip(note, fitted->shownLines().join(' ') == text.simplified() ? QString() : text);
    return;
  }
  note->setMinimumHeight(wrappedHeight(note, note->width()));
}

QLabel* plainLabel(const std::string& text) {
  auto* label = new QLabel(qt(text));
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  return label;
}

}  // namespace kestrune::editor
