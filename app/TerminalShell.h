#pragma once
// The program's shell when there is no display: the pairing window's content goes to
// standard output (the QR code in half blocks, the code, the status texts as they
// change), questions get their second answer, alerts go to the log. Nothing of this
// reaches the log but alerts, and never a code.
#include <cstdio>
#include <optional>
#include <string>

#include "server/Neighbours.h"
#include "server/PanelShell.h"

namespace kestrune::app {

class TerminalShell : public PanelShell {
 public:
  explicit TerminalShell(std::FILE* out = stdout) : out_(out) {}
  void showAlert(const std::string& text) override;
  bool ask(const std::string& message, const std::string& info, const std::string& firstButton,
           const std::string& secondButton) override;
  void showMessage(const std::string& message, const std::string& info, bool warning) override;
  void pairingNotStored() override;

  // The deck's load error as the tray menu would show it: printed and logged when it
  // appears or changes, and once more when it clears.
  void deckErrorChanged(const std::optional<std::string>& error);

 protected:
  std::unique_ptr<PairingPanelView> makePairingPanel(const PairWindow& window, std::function<void()> onClose,
                                                     std::function<void()> onRenew) override;
  std::unique_ptr<PermsPanelView> makePermsPanel(
      std::function<void(const std::string&, std::function<void()>)> ask) override;

 private:
  std::FILE* out_;
  std::optional<std::string> deckError_;
};

}  // namespace kestrune::app
