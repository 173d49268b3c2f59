/*
 * Starts a macro's steps through the runner, after a countdown if a step presses keys, and reports
 * to a status label. testRun checks and stores the request, tick counts it down, and start hands
 * it to the runner.
 */
#include "editor/sheets/MacroTestRun.h"

#include <QLabel>

#include <algorithm>

namespace kestrune::editor {

namespace {

std::string countdownText(int count) {
  return "Click the app you want to try it in. Starting in " + std::to_string(count) + "\u2026";
}

}  // namespace

MacroTestRun::MacroTestRun(MacroRunnerService& runner, Ask ask, QObject* parent)
    : QObject(parent), runner_(runner), ask_(std::move(ask)) {
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &MacroTestRun::tick);
}

void MacroTestRun::testRun(const std::string& keyId, const Action& macro, QLabel* status) {
  // A new request ends a countdown under way, even if it then stops at an empty macro or a
  // declined question.
  timer_.stop();
  status_ = status;
  const std::vector<Action> steps = macro.steps.value_or(std::vector<Action>{});
  if (steps.empty()) {
    show("Add a step first.");
    return;
  }
  const Action& last = steps.back();
  if (last.type == "hotkey" && last.value == "ctrl+cmd+q") {
    if (!ask_ || !ask_("This macro locks your Mac. Run it now?", "Run", "Cancel")) return;
  }
  const bool pressesKeys =
      std::any_of(steps.begin(), steps.end(), [](const Action& step) { return step.type == "hotkey"; });
  if (!pressesKeys) {
    start(keyId, steps);
    return;
  }
  keyId_ = keyId;
  steps_ = steps;
  // 3 is shown at once, the next two ticks show 2 and 1, and the third starts the run, about three
  // seconds in.
  count_ = 3;
  show(countdownText(count_));
  timer_.start();
}

void MacroTestRun::tick() {
  if (count_ <= 0) return;
  --count_;
  if (count_ > 0) {
    show(countdownText(count_));
    return;
  }
  timer_.stop();
  start(keyId_, steps_);
}

void MacroTestRun::start(const std::string& keyId, const std::vector<Action>& steps) {
  if (!runner_.run(keyId, steps)) show("Another macro is still running.");
}

void MacroTestRun::show(const std::string& text) {
  // Without a label the run goes on; only its messages are dropped.
  if (!status_) return;
  status_->setTextFormat(Qt::PlainText);
  status_->setText(QString::fromStdString(text));
}

}  // namespace kestrune::editor
