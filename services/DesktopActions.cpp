#include "services/DesktopActions.h"

#include "actions/OneShotAction.h"
#include "platform/MainThread.h"

namespace kestrune::services {

std::shared_ptr<DesktopActions> DesktopActions::create(actions::ActionPlatform platform) {
  std::shared_ptr<DesktopActions> self(new DesktopActions(std::move(platform)));
  std::weak_ptr<DesktopActions> weak = self;
  self->platform_.runOnMain = [](const std::function<void()>& job) { platform::runOnMain(job); };
  // A background job (a menu key) keeps the runner, and so the platform it uses, alive.
  self->platform_.runInBackground = [weak](std::function<void()> job) {
    if (auto alive = weak.lock()) platform::runInPool([alive, job = std::move(job)] { job(); });
  };
  return self;
}

DesktopActions::DesktopActions(actions::ActionPlatform platform)
    : platform_(std::move(platform)), memory_(platform_.session) {
  // The sound server may be slow to answer: the microphone switch never waits for it on
  // the main thread.
  memory_.microphone.runOnWorker();
}

void DesktopActions::runAction(const Action& action) { actions::runAction(action, platform_, memory_.microphone); }

std::optional<std::string> DesktopActions::runSystemAction(const std::string& value) {
  return actions::runSystemAction(value, platform_, memory_);
}

}  // namespace kestrune::services
