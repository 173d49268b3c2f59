#include "app/Tray.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/StatusIcon.h"
#include "model/Log.h"

namespace kestrune::app {

namespace {
// Menu and button titles take "&" as a mnemonic mark; a deck error is shown as written.
QString literal(const std::string& text) { return QString::fromStdString(text).replace('&', "&&"); }
}  // namespace

Tray::Tray(std::function<std::vector<StatusMenuItem>()> items, std::function<void(StatusCommand)> run)
    : items_(std::move(items)), run_(std::move(run)) {}

Tray::~Tray() = default;

void Tray::start() {
  menu_ = std::make_unique<QMenu>();
  connect(menu_.get(), &QMenu::aboutToShow, this, &Tray::rebuildMenu);
  rebuildMenu();
  icon_ = std::make_unique<QSystemTrayIcon>();
  icon_->setIcon(statusIcon(QApplication::palette().color(QPalette::WindowText)));
  icon_->setToolTip("Kestrune");
  icon_->setContextMenu(menu_.get());
  // A left click opens the same menu: it is the program's only way in.
  connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) menu_->popup(QCursor::pos());
  });
  hostCheck_.setInterval(2000);
  connect(&hostCheck_, &QTimer::timeout, this, &Tray::checkHost);
  hostCheck_.start();
  checkHost();
}

void Tray::checkHost() {
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    if (!icon_->isVisible()) icon_->show();
    if (fallback_) fallback_->hide();
    return;
  }
  if (!loggedNoHost_) {
    logLine("no tray on this desktop: the commands are in the Kestrune window");
    loggedNoHost_ = true;
  }
  if (!fallback_) {
    fallback_ = std::make_unique<QWidget>();
    fallback_->setWindowTitle("Kestrune");
    new QVBoxLayout(fallback_.get());
  }
  rebuildFallback();
  if (!fallback_->isVisible()) fallback_->show();
}

void Tray::rebuildMenu() {
  menu_->clear();
  for (const auto& item : items_()) {
    if (item.separator) {
      menu_->addSeparator();
      continue;
    }
    QAction* action = menu_->addAction(literal(item.title));
    if (!item.icon.empty()) action->setIcon(QIcon::fromTheme(QString::fromStdString(item.icon)));
    if (!item.shortcut.empty()) action->setShortcut(QKeySequence(QString::fromStdString(item.shortcut)));
    if (item.command == StatusCommand::none) {
      action->setEnabled(false);
    } else {
      const auto command = item.command;
      // After the menu has closed.
      connect(action, &QAction::triggered, this, [this, command] {
        QMetaObject::invokeMethod(
            this, [this, command] { run_(command); }, Qt::QueuedConnection);
      });
    }
  }
}

void Tray::rebuildFallback() {
  auto items = items_();
  if (items == fallbackItems_ && fallback_->layout()->count() > 0) return;
  fallbackItems_ = items;
  auto* layout = static_cast<QVBoxLayout*>(fallback_->layout());
  while (auto* item = layout->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    delete item;
  }
  for (const auto& item : items) {
    if (item.separator) continue;
    if (item.command == StatusCommand::none) {
      auto* label = new QLabel(QString::fromStdString(item.title));
      label->setTextFormat(Qt::PlainText);
      layout->addWidget(label);
      continue;
    }
    auto* button = new QPushButton(QIcon::fromTheme(QString::fromStdString(item.icon)), literal(item.title));
    if (!item.shortcut.empty()) button->setShortcut(QKeySequence(QString::fromStdString(item.shortcut)));
    const auto command = item.command;
    connect(button, &QPushButton::clicked, this, [this, command] { run_(command); });
    layout->addWidget(button);
  }
}

}  // namespace kestrune::app
