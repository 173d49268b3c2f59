#pragma once
// The inspector's "Test Run" of a macro key: runs the key's steps once on the server's
// macro runner. A macro that ends by locking the screen asks first; one that presses
// keys counts down from 3, a second at a time, so the user can bring the target
// application to the front. Its texts go to the status label only; the runner's
// progress reaches the window through the runner's own reports.
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "model/Deck.h"
#include "services/Interfaces.h"

class QLabel;

namespace kestrune::editor {

class MacroTestRun : public QObject {
  Q_OBJECT

 public:
  // Asks a question; true only for the first button.
  using Ask = std::function<bool(const std::string& message, const std::string& first, const std::string& second)>;

  MacroTestRun(MacroRunnerService& runner, Ask ask, QObject* parent = nullptr);

  // Starts a test run of the key's macro action, writing its texts to the label (when
  // it still exists). A countdown in progress is replaced.
  void testRun(const std::string& keyId, const Action& macro, QLabel* status);

  // One second of the countdown passed (the timer calls it).
  void tick();
  bool countingDown() const { return timer_.isActive(); }
  QTimer& countdownTimer() { return timer_; }

 private:
  void start(const std::string& keyId, const std::vector<Action>& steps);
  void show(const std::string& text);

  MacroRunnerService& runner_;
  Ask ask_;
  QPointer<QLabel> status_;
  QTimer timer_;
  int count_ = 0;
  std::string keyId_;
  std::vector<Action> steps_;
};

}  // namespace kestrune::editor
