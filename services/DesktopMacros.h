#pragma once
// The macro runner the server starts macros with: the macro rules of actions/ on the
// queue "kestrune.macro", each step carried out by the action runner's services and
// memory, keys sent only while keys can be posted.
#include <memory>

#include "actions/MacroRunner.h"
#include "services/DesktopActions.h"
#include "services/Interfaces.h"

namespace kestrune::services {

class DesktopMacros : public MacroRunnerService {
 public:
  explicit DesktopMacros(std::shared_ptr<DesktopActions> actions);
  ~DesktopMacros() override;
  DesktopMacros(const DesktopMacros&) = delete;
  DesktopMacros& operator=(const DesktopMacros&) = delete;
  bool run(const std::string& keyId, const std::vector<Action>& steps) override;
  bool busy() const override { return runner_->running.has_value(); }

 private:
  std::shared_ptr<DesktopActions> actions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<actions::MacroRunner> runner_;
};

}  // namespace kestrune::services
