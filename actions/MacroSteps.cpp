/*
 * Runs a macro's steps one after another and works out what to report when they end. runMacroSteps
 * counts steps from 1 and gives back how many were done along with the text of what stopped it,
 * which finalReportStep turns into the closing step number. The lock is asked between steps and,
 * through waitAwake, during the pauses after them. Effects and clocks come in as arguments, and
 * the only real sleeping is in the short form of waitAwake.
 */
#include "actions/MacroSteps.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "model/DeckQueries.h"

namespace kestrune::actions {

std::string lockedBeforeStepText(int step) {
  return "The Mac was locked or asleep, so the macro stopped before step " + std::to_string(step) + ".";
}

std::string lockedAfterStepText(int step) {
  return "The Mac was locked or asleep, so the macro stopped after step " + std::to_string(step) + ".";
}

std::string stepFailedText(int step, const Action& action, const std::string& reason) {
  return "Step " + std::to_string(step) + " (" + actionLabel(action) + "): " + reason;
}

MacroOutcome runMacroSteps(const std::vector<Action>& steps, const StepRunner& runStep, const StepWait& wait,
                           const LockCheck& isLocked, const StepProgress& progress) {
  int number = 0;
  for (const auto& step : steps) {
    ++number;
    // When locked before step 3, the outcome is 2 steps completed and a text naming step 3.
    if (isLocked && isLocked()) return {number - 1, lockedBeforeStepText(number)};
    if (progress) progress(number);
    // A step runs as its type and value alone.
    Action plain;
    plain.type = step.type;
    plain.value = step.value;
    // A failed step isn't counted as completed. Its label is made from the full step, not from the
    // stripped copy that ran.
    if (auto reason = runStep(plain)) return {number - 1, stepFailedText(number, step, *reason)};
    // Here the step itself was done, so it counts even though its wait was cut short. The wait
    // after the last step is kept too.
    if (step.wait && *step.wait > 0 && !wait(*step.wait)) {
      return {number, lockedAfterStepText(number)};
    }
  }
  return {number, std::nullopt};
}

int finalReportStep(const MacroOutcome& outcome, int total) {
  // A macro stopped before its first step has 0 completed and reports 1.
  if (outcome.error) return std::max(outcome.completed, 1);
  // Going one past the end sets the finish apart from the progress of the last step: with 3 steps,
  // 3 means step 3 is starting and 4 means done.
  return total + 1;
}

bool macroSendsKeys(const std::vector<Action>& steps) {
  return std::any_of(steps.begin(), steps.end(),
                     [](const Action& s) { return s.type == "hotkey" || s.type == "media"; });
}

std::optional<int> parseVolumeStep(const std::string& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  // Refuses an empty value and a lone sign.
  if (i == value.size()) return std::nullopt;
  std::int64_t magnitude = 0;
  for (; i < value.size(); ++i) {
    char c = value[i];
    if (c < '0' || c > '9') return std::nullopt;
    // Past 100 the value can only be refused; stop counting before it could overflow.
    if (magnitude <= 100) magnitude = magnitude * 10 + (c - '0');
  }
  // "-0" comes out as 0 and is accepted; "-5" is refused by the range below.
  std::int64_t level = negative ? -magnitude : magnitude;
  if (level < 0 || level > 100) return std::nullopt;
  return static_cast<int>(level);
}

bool waitAwake(const LockCheck& isLocked, double seconds, const platform::Clock& clock,
               const std::function<void(double)>& nap) {
  // A sleep shows as the boot-time clock running ahead of the awake one; a thread that
  // was merely held up moves both alike.
  const double deadline = clock.monotonic() + seconds;
  // The clocks may already differ from earlier sleeps, so only growth counts: a gap of 40 s at the
  // start and 45 s later means 5 s asleep in this wait.
  const double drift = clock.monotonic() - clock.awake();
  while (clock.monotonic() < deadline) {
    nap(0.1);
    // Asked after the nap, so a lock during the last nap still cuts the wait short. A wait of 0
    // seconds or less never asks and succeeds.
    if (isLocked && isLocked()) return false;
    if (clock.monotonic() - clock.awake() - drift > sleepNoticedSeconds) return false;
  }
  return true;
}

bool waitAwake(const LockCheck& isLocked, double seconds) {
  return waitAwake(isLocked, seconds, platform::SystemClock::shared(),
                   [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); });
}

}  // namespace kestrune::actions
