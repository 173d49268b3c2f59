#pragma once
// The action runner: one-shot key actions on the main thread and system actions on the
// caller's background thread, both over the desktop's services. It remembers the
// microphone's volume and the keep-awake inhibitor for the life of the program.
#include <memory>

#include "actions/ActionPlatform.h"
#include "actions/SystemActions.h"
#include "services/Interfaces.h"

namespace kestrune::services {

class DesktopActions : public ActionService, public std::enable_shared_from_this<DesktopActions> {
 public:
  // The platform's main-thread hop and background start are filled in here; the services
  // it names must outlive every job still running.
  static std::shared_ptr<DesktopActions> create(actions::ActionPlatform platform);

  void runAction(const Action& action) override;
  std::optional<std::string> runSystemAction(const std::string& value) override;

  const actions::ActionPlatform& platform() const { return platform_; }
  actions::ActionMemory& memory() { return memory_; }

 private:
  explicit DesktopActions(actions::ActionPlatform platform);
  actions::ActionPlatform platform_;
  actions::ActionMemory memory_;
};

}  // namespace kestrune::services
