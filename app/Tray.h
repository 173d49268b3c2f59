#pragma once
// The tray icon and its status menu, rebuilt each time it opens. Without a tray host a
// small "Kestrune" window offers the same commands as buttons. The tray host is followed,
// not polled: the org.kde.StatusNotifierWatcher name and its host signals say when a
// host comes or goes; the icon then shows and the window goes, or the other way round.
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/StatusMenu.h"

class QDBusServiceWatcher;

namespace kestrune::app {

class Tray : public QObject {
  Q_OBJECT

 public:
  Tray(std::function<std::vector<StatusMenuItem>()> items, std::function<void(StatusCommand)> run);
  ~Tray() override;

  void start();
  // The menu as it was last built (tests read it).
  QMenu* menu() { return menu_.get(); }
  QWidget* fallbackWindow() { return fallback_.get(); }
  // The width the window without a tray keeps; a long status line is cut to it.
  static constexpr int kFallbackWidth = 280;

  // The icon of an item: the first name the icon theme has, else the style's own icon
  // for the command, so every command has one.
  static QIcon itemIcon(const StatusMenuItem& item);

 private Q_SLOTS:
  void checkHost();

 private:
  void hostKnown(bool statusNotifierHost);
  void showIcon();
  void showFallback();
  void rebuildMenu();
  void rebuildFallback();

  std::function<std::vector<StatusMenuItem>()> items_;
  std::function<void(StatusCommand)> run_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::unique_ptr<QWidget> fallback_;
  std::unique_ptr<QDBusServiceWatcher> watcher_;
  QTimer fallbackRefresh_;
  bool loggedNoHost_ = false;
  std::vector<StatusMenuItem> fallbackItems_;
};

}  // namespace kestrune::app
