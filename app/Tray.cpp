/*
 * Keeps one of two surfaces in view: a tray icon with a menu, or a small window with buttons.
 * start() subscribes to the watcher's D-Bus signals and asks for the present state; each later
 * signal leads through checkHost() or directly to hostKnown(), which picks showIcon() or
 * showFallback(). Both surfaces are filled from the same items_ callback and report a choice
 * through run_. They are created on first need and then hidden and shown again, not destroyed.
 */
#include "app/Tray.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/StatusIcon.h"
#include "app/XEmbedTray.h"
#include "platform/Logging.h"

namespace kestrune::app {

namespace {
const QString kWatcher = "org.kde.StatusNotifierWatcher";
const QString kWatcherPath = "/StatusNotifierWatcher";

// Menu and button titles take "&" as a mnemonic mark; a deck error is shown as written.
QString literal(const std::string& text) { return QString::fromStdString(text).replace('&', "&&"); }

QStyle::StandardPixmap styleIcon(StatusCommand command) {
  switch (command) {
    case StatusCommand::editDeck:
      return QStyle::SP_FileDialogDetailedView;
    case StatusCommand::pair:
      return QStyle::SP_DialogYesButton;
    case StatusCommand::permissions:
      return QStyle::SP_MessageBoxWarning;
    case StatusCommand::settings:
      return QStyle::SP_FileDialogInfoView;
    case StatusCommand::quit:
      return QStyle::SP_DialogCloseButton;
    case StatusCommand::none:
      break;
  }
  return QStyle::SP_MessageBoxInformation;
}
}  // namespace

// The timer is only configured here; showFallback() starts it and showIcon() stops it.
Tray::Tray(std::function<std::vector<StatusMenuItem>()> items, std::function<void(StatusCommand)> run)
    : items_(std::move(items)), run_(std::move(run)) {
  fallbackRefresh_.setInterval(2000);
  fallbackRefresh_.setTimerType(Qt::CoarseTimer);
  connect(&fallbackRefresh_, &QTimer::timeout, this, [this] {
    // The user can close the window, which hides it while the timer goes on; nothing is rebuilt
    // until it is shown again.
    if (fallback_ && fallback_->isVisible()) rebuildFallback();
  });
}

Tray::~Tray() = default;

QIcon Tray::itemIcon(const StatusMenuItem& item) {
  if (item.icon.empty()) return {};
  for (const auto& name : iconNames(item.icon)) {
    const QString n = QString::fromStdString(name);
    if (QIcon::hasThemeIcon(n)) return QIcon::fromTheme(n);
  }
  // Comes before styleIcon(), because a deck error has no command and would otherwise get the
  // information icon.
  if (item.icon == "dialog-warning") return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
  return QApplication::style()->standardIcon(styleIcon(item.command));
}

// The menu has to exist before checkHost() is called, as showIcon() hands it to the icon. Building
// it once here means menu() has content before the first opening.
void Tray::start() {
  menu_ = std::make_unique<QMenu>();
  connect(menu_.get(), &QMenu::aboutToShow, this, &Tray::rebuildMenu);
  rebuildMenu();
  // The icon is made only once a tray is known to be there: Qt decides on its first
  // icon whether the D-Bus tray exists and never asks again.
  auto bus = QDBusConnection::sessionBus();
  watcher_ = std::make_unique<QDBusServiceWatcher>(
      kWatcher, bus, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
  // A new watcher does not yet mean a host, so its arrival leads to a question. When it goes there
  // is nobody left to ask, and the answer is taken as no.
  connect(watcher_.get(), &QDBusServiceWatcher::serviceRegistered, this, &Tray::checkHost);
  connect(watcher_.get(), &QDBusServiceWatcher::serviceUnregistered, this, [this] { hostKnown(false); });
  // These connections find the slot by its name at run time, so checkHost() must stay a declared
  // slot without parameters.
  bus.connect(kWatcher, kWatcherPath, kWatcher, "StatusNotifierHostRegistered", this, SLOT(checkHost()));
  bus.connect(kWatcher, kWatcherPath, kWatcher, "StatusNotifierHostUnregistered", this, SLOT(checkHost()));
  checkHost();
}

void Tray::checkHost() {
  // Without a session bus there is no D-Bus tray, and no answer would ever come.
  if (!QDBusConnection::sessionBus().isConnected()) return hostKnown(false);
  auto call = QDBusMessage::createMethodCall(kWatcher, kWatcherPath, "org.freedesktop.DBus.Properties", "Get");
  call << kWatcher << QString("IsStatusNotifierHostRegistered");
  // The call is asynchronous so that a slow watcher does not stall the event loop. The pending
  // object is a child of the tray and goes with it if no reply has come; otherwise the handler
  // deletes it.
  auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    QDBusPendingReply<QDBusVariant> reply = *w;
    w->deleteLater();
    // An error reply, such as the one for a watcher name nobody owns, counts as no host.
    hostKnown(!reply.isError() && reply.value().variant().toBool());
  });
}

void Tray::hostKnown(bool statusNotifierHost) {
  if (statusNotifierHost) return showIcon();
  // No D-Bus tray: an X11 tray serves as well, when there is one.
  if (xembedTrayRuns()) return showIcon();
  showFallback();
}

// Safe to repeat: with the icon already visible, it neither shows nor logs again. Clearing
// loggedNoHost_ lets the next loss of the tray be logged.
void Tray::showIcon() {
  if (!icon_) {
    icon_ = std::make_unique<QSystemTrayIcon>();
    icon_->setIcon(statusIcon(QApplication::palette().color(QPalette::WindowText)));
    icon_->setToolTip("Kestrune");
    icon_->setContextMenu(menu_.get());
    // A left click opens the same menu: it is the program's only way in.
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger) menu_->popup(QCursor::pos());
    });
  }
  if (!icon_->isVisible()) {
    icon_->show();
    logInfo(lcApp(), "tray found: the commands are in the tray menu");
  }
  if (fallback_) fallback_->hide();
  fallbackRefresh_.stop();
  loggedNoHost_ = false;
}

void Tray::showFallback() {
  if (icon_ && icon_->isVisible()) icon_->hide();
  if (!loggedNoHost_) {
    logInfo(lcApp(), "no tray on this desktop: the commands are in the Kestrune window");
    loggedNoHost_ = true;
  }
  if (!fallback_) {
    fallback_ = std::make_unique<QWidget>();
    fallback_->setWindowTitle("Kestrune");
    fallback_->setFixedWidth(kFallbackWidth);
    new QVBoxLayout(fallback_.get());
  }
  // Filled before it is shown, so that the window does not first appear empty.
  rebuildFallback();
  if (!fallback_->isVisible()) fallback_->show();
  // The window's status lines follow the server while it shows; the items are compared
  // before anything is rebuilt.
  fallbackRefresh_.start();
}

void Tray::rebuildMenu() {
  // Clearing also deletes the old actions, which the menu owns, and their connections with them.
  menu_->clear();
  for (const auto& item : items_()) {
    if (item.separator) {
      menu_->addSeparator();
      continue;
    }
    QAction* action = menu_->addAction(literal(item.title));
    action->setIcon(itemIcon(item));
    if (!item.shortcut.empty()) action->setShortcut(QKeySequence(QString::fromStdString(item.shortcut)));
    if (item.command == StatusCommand::none) {
      action->setEnabled(false);
    } else {
      // Copied because the handlers run long after the loop's item is gone.
      const auto command = item.command;
      // After the menu has closed.
      connect(action, &QAction::triggered, this, [this, command] {
        QMetaObject::invokeMethod(
            this, [this, command] { run_(command); }, Qt::QueuedConnection);
      });
    }
  }
}

// Called every two seconds while the window shows, so equal items leave the widgets alone and a
// button keeps its focus or pressed state. The check for an empty layout makes the first call
// build.
void Tray::rebuildFallback() {
  auto items = items_();
  if (items == fallbackItems_ && fallback_->layout()->count() > 0) return;
  fallbackItems_ = items;
  auto* layout = static_cast<QVBoxLayout*>(fallback_->layout());
  while (auto* item = layout->takeAt(0)) {
    // A layout item does not own its widget, so both are released. The widget goes later, from the
    // event loop, since a button may still be handling its click.
    if (auto* w = item->widget()) w->deleteLater();
    delete item;
  }
  // The room left for text: with margins of 9 on both sides, 280 - 18 = 262.
  const int width = kFallbackWidth - layout->contentsMargins().left() - layout->contentsMargins().right();
  for (const auto& item : items) {
    if (item.separator) continue;
    if (item.command == StatusCommand::none) {
      // A status line: cut to the window's width, the whole text in its tool tip.
      const QString full = QString::fromStdString(item.title);
      auto* label = new QLabel;
      label->setTextFormat(Qt::PlainText);
      label->setText(label->fontMetrics().elidedText(full, Qt::ElideRight, width));
      label->setToolTip(full.toHtmlEscaped());
      label->setAccessibleName(full);
      label->setFixedWidth(width);
      layout->addWidget(label);
      continue;
    }
    auto* button = new QPushButton(itemIcon(item), literal(item.title));
    if (!item.shortcut.empty()) button->setShortcut(QKeySequence(QString::fromStdString(item.shortcut)));
    const auto command = item.command;
    connect(button, &QPushButton::clicked, this, [this, command] { run_(command); });
    layout->addWidget(button);
  }
}

}  // namespace kestrune::app
