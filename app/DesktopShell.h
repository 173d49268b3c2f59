#pragma once
// The program's shell on a desktop: the pairing and permissions windows, and alerts and
// questions as message boxes.
#include <functional>

#include "live/Permissions.h"
#include "server/Neighbours.h"
#include "server/PanelShell.h"

namespace kestrune::app {

class DesktopShell : public PanelShell {
 public:
  // stateOf: what the desktop says of a permission row now (the server's permissions).
  explicit DesktopShell(std::function<Permissions::State(const std::string&)> stateOf) : stateOf_(std::move(stateOf)) {}
  void showAlert(const std::string& text) override;
  bool ask(const std::string& message, const std::string& info, const std::string& firstButton,
           const std::string& secondButton) override;
  void showMessage(const std::string& message, const std::string& info, bool warning) override;

 protected:
  std::unique_ptr<PairingPanelView> makePairingPanel(const PairWindow& window, std::function<void()> onClose,
                                                     std::function<void()> onRenew) override;
  std::unique_ptr<PermsPanelView> makePermsPanel(
      std::function<void(const std::string&, std::function<void()>)> ask) override;

 private:
  std::function<Permissions::State(const std::string&)> stateOf_;
};

}  // namespace kestrune::app
