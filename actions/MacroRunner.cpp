/*
 * Plays a macro on the serial queue and brings its progress back to the main thread. `run` claims
 * the runner by setting `running`, then queues a job that checks the key permission, hands the
 * steps to runMacroSteps and posts a report for each step and for the end. The last report arrives
 * with `ended` true and frees the runner for the next macro. The job works on its own copies of
 * the services, id and steps, and holds the runner only weakly.
 */
#include "actions/MacroRunner.h"

namespace kestrune::actions {

bool checkLockedOnMain(const std::function<bool()>& isLocked,
                       const std::function<void(const std::function<void()>&)>& runOnMain) {
  bool locked = false;
  runOnMain([&] { locked = isLocked(); });
  return locked;
}

std::shared_ptr<MacroRunner> MacroRunner::create(MacroRunnerServices services) {
  // A missing service is the safe answer: no key permission, no step, no report lost in
  // a crash.
  if (!services.postToMain) services.postToMain = [](std::function<void()>) {};
  if (!services.runOnMain) services.runOnMain = [](const std::function<void()>& job) { job(); };
  if (!services.mayPostKeys) services.mayPostKeys = [] { return false; };
  if (!services.runStep) {
    services.runStep = [](const Action&, const LockCheck&) -> std::optional<std::string> {
      return "That step can't run.";
    };
  }
  if (!services.waitAwake) {
    services.waitAwake = [](const LockCheck& lock, double seconds) { return waitAwake(lock, seconds); };
  }
  // make_shared can't reach the private constructor. The object must be owned by a shared_ptr,
  // because `run` calls weak_from_this.
  return std::shared_ptr<MacroRunner>(new MacroRunner(std::move(services)));
}

MacroRunner::MacroRunner(MacroRunnerServices services) : services_(std::move(services)) {}

bool MacroRunner::run(const std::string& id, const std::vector<Action>& steps) {
  if (running) return false;
  running = id;
  // `isLocked` is copied here, so replacing it during a macro takes effect from the next one.
  LockCheck lockCheck = [isLocked = isLocked, runOnMain = services_.runOnMain] {
    return checkLockedOnMain(isLocked, runOnMain);
  };
  std::weak_ptr<MacroRunner> weak = weak_from_this();
  queue_.async([weak, services = services_, id, steps, lockCheck] {
    const int total = static_cast<int>(steps.size());
    auto post = [&](bool ended, int step, std::optional<std::string> error) {
      // Reports rely on postToMain keeping their order: the ended one must arrive last. One that
      // finds the runner gone is dropped.
      services.postToMain([weak, ended, id, step, total, error = std::move(error)] {
        if (auto runner = weak.lock()) runner->report(ended, id, step, total, error);
      });
    };
    // Checked for the whole macro up front, so a missing permission doesn't leave it half done;
    // step 0 says nothing ran.
    if (macroSendsKeys(steps) && !services.mayPostKeys()) {
      post(true, 0, macroNeedsKeysPermissionText);
      return;
    }
    auto outcome = runMacroSteps(
        steps, [&](const Action& step) { return services.runStep(step, lockCheck); },
        [&](double seconds) { return services.waitAwake(lockCheck, seconds); }, lockCheck,
        [&](int step) { post(false, step, std::nullopt); });
    post(true, finalReportStep(outcome, total), outcome.error);
  });
  return true;
}

void MacroRunner::report(bool ended, const std::string& id, int step, int total,
                         const std::optional<std::string>& error) {
  // Cleared before the callback, so `onProgress` can already start another macro.
  if (ended) running.reset();
  if (onProgress) onProgress(id, step, total, error);
}

}  // namespace kestrune::actions
