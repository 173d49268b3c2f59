#include "editor/window/DeckAlerts.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace kestrune::editor {

namespace {

// Which button was chosen: 0 the first, 1 the second. Escape and closing the box choose
// the button given as the safe one.
int ask(QWidget* parent, const std::string& message, const std::string& info, const std::string& firstButton,
        const std::string& secondButton, int safe) {
  QMessageBox box(parent);
  box.setAttribute(Qt::WA_WindowPropagation);  // the editor's dark palette
  box.setWindowTitle(QStringLiteral("Kestrune"));
  box.setIcon(QMessageBox::Warning);
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(message));
  box.setInformativeText(QString::fromStdString(info));
  // The informative text follows its own format rule; deck texts must never turn into
  // markup.
  for (auto* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  // An alert's look: the question in bold, the explanation in lines of a readable length.
  if (auto* main = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    QFont bold = main->font();
    bold.setBold(true);
    main->setFont(bold);
  }
  if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
    informative->setMinimumWidth(360);
  QPushButton* first = box.addButton(QString::fromStdString(firstButton), QMessageBox::AcceptRole);
  QPushButton* second = box.addButton(QString::fromStdString(secondButton), QMessageBox::RejectRole);
  box.setDefaultButton(first);
  box.setEscapeButton(safe == 0 ? first : second);
  box.exec();
  if (box.clickedButton() == first) return 0;
  if (box.clickedButton() == second) return 1;
  return safe;
}

}  // namespace

bool confirm(QWidget* parent, const std::string& message, const std::string& info, const std::string& firstButton,
             const std::string& secondButton) {
  return ask(parent, message, info, firstButton, secondButton, 1) == 0;
}

// Dismissing the alert loads the file: the other program's change is never overwritten
// without the user saying so.
bool askLoadFile(QWidget* parent) {
  return ask(parent, kConflictMessage, kConflictInfo, "Load File", "Keep My Edit", 0) == 0;
}

}  // namespace kestrune::editor
