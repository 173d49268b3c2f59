#pragma once
// The pairing window: a small window that stays on top while a pairing code is open,
// with the code as a QR code and as text, a countdown of its validity, and "Get a New
// Code" once it expired. It reports only its closing and the wish for a new code.
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "platform/Clock.h"
#include "server/PairingCodes.h"
#include "server/PanelShell.h"

namespace kestrune::app {

class PairingWindow : public QWidget, public PairingPanelView {
  Q_OBJECT

 public:
  PairingWindow(const PairWindow& window, std::function<void()> onClose, std::function<void()> onRenew,
                platform::Clock& clock = platform::SystemClock::shared());
  ~PairingWindow() override;

  void show() override;
  void showPaired(const std::string& name) override;
  void close() override;

  // For tests: the status text and whether the countdown runs.
  QString statusText() const { return status_->text(); }
  bool counting() const { return timer_.isActive(); }
  // One countdown step, as the timer makes it.
  void tick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* status_;
  QPushButton* renew_;
  std::function<void()> onClose_;
  std::function<void()> onRenew_;
  double expires_;
  platform::Clock& clock_;
  QTimer timer_;
  bool closed_ = false;
};

}  // namespace kestrune::app
