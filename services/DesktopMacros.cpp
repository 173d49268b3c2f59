/*
 * Connects the macro runner to the desktop: steps go out through the action runner's platform and
 * memory, and progress comes back to the listeners of progressed. The runner is shared and can
 * outlive this object, so its callbacks hold either a weak pointer or the alive flag.
 */
#include "services/DesktopMacros.h"

#include "actions/MacroStep.h"
#include "platform/MainThread.h"

namespace kestrune::services {

DesktopMacros::DesktopMacros(std::shared_ptr<DesktopActions> actions) : actions_(std::move(actions)) {
  actions::MacroRunnerServices services;
  services.postToMain = [](std::function<void()> job) { platform::postToMain(std::move(job)); };
  services.runOnMain = [](const std::function<void()>& job) { platform::runOnMain(job); };
  std::weak_ptr<DesktopActions> weak = actions_;
  services.mayPostKeys = [weak] {
    auto alive = weak.lock();
    return alive && alive->platform().keys.canPost();
  };
  services.runStep = [weak](const Action& step, const actions::LockCheck& isLocked) -> std::optional<std::string> {
    // Locking holds the action runner for the whole step, so its platform and memory stay valid
    // until the step returns.
    auto alive = weak.lock();
    if (!alive) return "That step can't run.";
    return actions::runMacroStep(step, isLocked, alive->platform(), alive->memory());
  };
  runner_ = actions::MacroRunner::create(std::move(services));
  // Both run on the main thread, where this runner also ends; a macro still on the queue
  // then finds it gone.
  runner_->isLocked = [this, alive = alive_] { return *alive && isLocked && isLocked(); };
  runner_->onProgress = [this, alive = alive_](const std::string& id, int step, int total,
                                               const std::optional<std::string>& error) {
    if (*alive) progressed.notify(id, step, total, error);
  };
}

// The callbacks own the flag jointly, so they can still read it after this object is gone; they
// test it before touching any member.
DesktopMacros::~DesktopMacros() { *alive_ = false; }

bool DesktopMacros::run(const std::string& keyId, const std::vector<Action>& steps) {
  return runner_->run(keyId, steps);
}

}  // namespace kestrune::services
