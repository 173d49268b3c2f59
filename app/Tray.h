#pragma once
// The tray icon and its status menu, rebuilt each time it opens. Without a tray host a
// small "Kestrune" window offers the same commands as buttons; when a host appears the
// icon shows and the window goes.
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/StatusMenu.h"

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

 private:
  void rebuildMenu();
  void rebuildFallback();
  void checkHost();

  std::function<std::vector<StatusMenuItem>()> items_;
  std::function<void(StatusCommand)> run_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::unique_ptr<QWidget> fallback_;
  QTimer hostCheck_;
  bool loggedNoHost_ = false;
  std::vector<StatusMenuItem> fallbackItems_;
};

}  // namespace kestrune::app
