#include "app/DesktopShell.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

#include "app/PairingWindow.h"
#include "app/PermsWindow.h"

namespace kestrune::app {

std::unique_ptr<PairingPanelView> DesktopShell::makePairingPanel(const PairWindow& window,
                                                                 std::function<void()> onClose,
                                                                 std::function<void()> onRenew) {
  return std::make_unique<PairingWindow>(window, std::move(onClose), std::move(onRenew));
}

std::unique_ptr<PermsPanelView> DesktopShell::makePermsPanel(
    std::function<void(const std::string&, std::function<void()>)> ask) {
  return std::make_unique<PermsWindow>(std::move(ask), stateOf_);
}

void DesktopShell::showAlert(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, "Kestrune", QString::fromStdString(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool DesktopShell::ask(const std::string& message, const std::string& info, const std::string& firstButton,
                       const std::string& secondButton) {
  QMessageBox box(QMessageBox::Question, "Kestrune", QString::fromStdString(message));
  box.setTextFormat(Qt::PlainText);
  // Shown as written: converted to markup here rather than guessed by Qt, its spaces
  // left as spaces so the text wraps within the alert.
  box.setInformativeText(Qt::convertFromPlainText(QString::fromStdString(info), Qt::WhiteSpaceNormal));
  auto* first = box.addButton(QString::fromStdString(firstButton), QMessageBox::AcceptRole);
  box.addButton(QString::fromStdString(secondButton), QMessageBox::RejectRole);
  box.setDefaultButton(first);
  box.raise();
  box.activateWindow();
  box.exec();
  return box.clickedButton() == first;
}

void DesktopShell::showMessage(const std::string& message, const std::string& info, bool warning) {
  QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, "Kestrune",
                  QString::fromStdString(message), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  // Shown as written: converted to markup here rather than guessed by Qt, its spaces
  // left as spaces so the text wraps within the alert.
  box.setInformativeText(Qt::convertFromPlainText(QString::fromStdString(info), Qt::WhiteSpaceNormal));
  box.exec();
}

}  // namespace kestrune::app
