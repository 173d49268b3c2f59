/*
 * Builds the labels, buttons and check boxes of a settings column and appends them to the layout
 * the caller passes in. The two control rows share one shape: the control on top, a settingsNote
 * below it and the click connected to the caller's action. Widgets are created without a parent,
 * and Qt gives them one through the layout, so the column must belong to a widget for them to be
 * owned.
 */
#include "app/SettingsRows.h"

#include <algorithm>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrune::app {

QLabel* settingsNote(const QString& text, int indent) {
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setWordWrap(true);
  QFont small = label->font();
  // The font has to be final before heightForWidth measures the text below.
  small.setPixelSize(11);
  label->setFont(small);
  label->setForegroundRole(QPalette::PlaceholderText);
  // The width is fixed, so the wrapped height is known: a window sized from its
  // contents' hints never squeezes the note's second line away.
  label->setFixedWidth(kSettingsRowWidth - indent);
  // An indent of 18 measures at 432 - 18 = 414. heightForWidth can answer -1 for no such height,
  // which max turns into no minimum.
  label->setMinimumHeight(std::max(0, label->heightForWidth(kSettingsRowWidth - indent)));
  return label;
}

QPushButton* addButtonRow(QVBoxLayout& column, const QString& title, const QString& note,
                          std::function<void()> action) {
  auto* row = new QVBoxLayout;
  row->setSpacing(5);
  auto* button = new QPushButton(title);
  button->setAutoDefault(false);
  // The action must not be empty: calling an empty std::function throws.
  QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
  row->addWidget(button, 0, Qt::AlignLeft);
  row->addWidget(settingsNote(note, 0));
  column.addLayout(row);
  return button;
}

QCheckBox* addCheckboxRow(QVBoxLayout& column, const QString& title, const QString& note,
                          std::function<void()> action) {
  auto* row = new QVBoxLayout;
  row->setSpacing(5);
  auto* box = new QCheckBox(title);
  // clicked follows the user's click but not setChecked, so code can update the box without
  // running the action.
  QObject::connect(box, &QCheckBox::clicked, box, [action = std::move(action)] { action(); });
  row->addWidget(box, 0, Qt::AlignLeft);
  auto* indented = new QHBoxLayout;
  indented->setSpacing(0);
  indented->addSpacing(18);
  indented->addWidget(settingsNote(note, 18));
  indented->addStretch(1);
  row->addLayout(indented);
  column.addLayout(row);
  return box;
}

void addSection(QVBoxLayout& column, const QString& title) {
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);
  label->setText(title);
  QFont font = label->font();
  font.setPixelSize(13);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  // With a column spacing of 18 this adds -10, leaving 8 below the title.
  column.addWidget(label);
  // The section's first row follows closer than the column's spacing.
  column.addSpacing(8 - column.spacing());
}

void addSeparator(QVBoxLayout& column) {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  line->setFixedWidth(kSettingsRowWidth);
  column.addWidget(line);
}

}  // namespace kestrune::app
