/*
 * Builds a modal dialog on the stack, blocks in its own event loop until the user answers, and
 * turns the outcome into an optional text. The widgets belong to the dialog, so they go with it on
 * return.
 */
#include "editor/inspector/TextPromptDialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrune::editor {

std::optional<std::string> promptForText(QWidget* parent, const std::string& title, const std::string& placeholder,
                                         const std::string& value) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QString::fromStdString(title));
  auto* message = new QLabel(QString::fromStdString(title), &dialog);
  // Plain text keeps a title with markup characters from being rendered as rich text.
  message->setTextFormat(Qt::PlainText);
  QFont bold = message->font();
  bold.setBold(true);
  message->setFont(bold);
  auto* field = new QLineEdit(QString::fromStdString(value), &dialog);
  field->setPlaceholderText(QString::fromStdString(placeholder));
  field->setAccessibleName(QString::fromStdString(title));
  field->setFixedSize(260, 24);
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  auto* column = new QVBoxLayout(&dialog);
  column->addWidget(message);
  column->addWidget(field);
  column->addLayout(buttons);
  field->setFocus();

  // Rejecting gives no value, while OK on an emptied field gives an empty string, so callers can
  // tell the two apart.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return field->text().toStdString();
}

}  // namespace kestrune::editor
