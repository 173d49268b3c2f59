/*
 * Asks for one line of text in a dialog built anew for each question and blocks until it is
 * answered. The widgets are children of a dialog on the stack, so they go with it on return, after
 * the text has been copied out.
 */
#include "editor/window/TextPrompt.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrune::editor {

std::optional<std::string> promptForText(QWidget* parent, const std::string& title, const std::string& placeholder,
                                         const std::string& value) {
  QDialog dialog(parent);
  dialog.setAttribute(Qt::WA_WindowPropagation);  // the editor's dark palette
  dialog.setWindowTitle(QStringLiteral("Kestrune"));
  dialog.setModal(true);
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(20, 18, 20, 14);
  layout->setSpacing(12);

  auto* message = new QLabel(QString::fromStdString(title), &dialog);
  // Titles are shown literally, even when they contain something that looks like markup.
  message->setTextFormat(Qt::PlainText);
  QFont bold = message->font();
  bold.setBold(true);
  message->setFont(bold);
  layout->addWidget(message);

  auto* field = new QLineEdit(QString::fromStdString(value), &dialog);
  field->setPlaceholderText(QString::fromStdString(placeholder));
  field->setAccessibleName(QString::fromStdString(title));
  field->setFixedSize(260, 24);
  // The given value starts out selected, so typing replaces it and Enter accepts it as it is.
  field->selectAll();
  layout->addWidget(field);

  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);

  field->setFocus();
  // exec runs its own event loop, so timers and other events go on meanwhile; what a caller looked
  // up before the question may have changed by the answer.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return field->text().toStdString();
}

}  // namespace kestrune::editor
