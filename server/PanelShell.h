#pragma once
// The shell's decisions about its two windows, the same for every shell: a pairing
// window opens and closes with the server's reports; the permissions list shows while
// an iPad watches it, when the user opens it, and on a newly needed row never asked,
// and stays open while the user opened it. A shell only says how a window looks.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/ShellService.h"

namespace kestrune {

class PairingPanelView {
 public:
  virtual ~PairingPanelView() = default;
  virtual void show() = 0;
  virtual void showPaired(const std::string& name) = 0;
  // Closes the window; the panel then calls its close callback once.
  virtual void close() = 0;
};

class PermsPanelView {
 public:
  virtual ~PermsPanelView() = default;
  // The state of a row may have changed (the user answered a request).
  std::function<void()> onChange;
  // The user closed the window.
  std::function<void()> onClose;
  virtual void setRows(const std::vector<std::string>& rows) = 0;
  virtual void show(const std::optional<std::string>& focus) = 0;
  virtual void close() = 0;
  virtual bool isVisible() const = 0;
};

class PanelShell : public ShellService {
 public:
  void pairingOpened(const PairWindow& window) override;
  void pairingSucceeded(const std::string& name) override;
  void pairingEnded() override;
  void permissionsWatched(const std::vector<std::string>& rows) override;
  void permissionsUnwatched() override;
  void permissionsNeeded(const std::vector<std::string>& rows, const std::optional<std::string>& neverAsked) override;

  // The user opened the permissions list: it stays until the user closes it.
  void showPermissions(const std::vector<std::string>& rows);
  // The user closes the pairing window.
  void closePairing();

 protected:
  // onClose: the user closed the window; onRenew: the user asked for a new code.
  virtual std::unique_ptr<PairingPanelView> makePairingPanel(const PairWindow& window, std::function<void()> onClose,
                                                             std::function<void()> onRenew) = 0;
  // ask: the user asks for a row; done is called once the system answered.
  virtual std::unique_ptr<PermsPanelView> makePermsPanel(
      std::function<void(const std::string& row, std::function<void()> done)> ask) = 0;

 private:
  PermsPanelView& permsPanel();
  void setRows(const std::vector<std::string>& rows);

  std::unique_ptr<PairingPanelView> pairPanel_;
  // Set while the server's own report closes the window: the server knows already.
  bool closingForServer_ = false;
  std::unique_ptr<PermsPanelView> permsPanel_;
  std::vector<std::string> rows_;
  bool openedByUser_ = false;
};

}  // namespace kestrune
