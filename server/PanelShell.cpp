/*
 * Keeps the pairing window and the permissions list in step with the server's reports and passes
 * the user's actions back through replies(). A pairing panel is made for each opening and dropped
 * at its end, while the permissions panel is made on first use and kept. One flag mutes the close
 * callback during a close the server asked for; another keeps a list the user opened from closing
 * when watching ends.
 */
#include "server/PanelShell.h"

namespace kestrune {

void PanelShell::pairingOpened(const PairWindow& window) {
  pairingEnded();
  pairPanel_ = makePairingPanel(
      window,
      [this] {
        if (closingForServer_) return;
        if (replies().pairingClosed) replies().pairingClosed();
      },
      [this] {
        if (replies().pairingRenew) replies().pairingRenew();
      });
  pairPanel_->show();
}

void PanelShell::pairingSucceeded(const std::string& name) {
  if (pairPanel_) pairPanel_->showPaired(name);
}

void PanelShell::pairingEnded() {
  if (!pairPanel_) return;
  closingForServer_ = true;
  pairPanel_->close();
  closingForServer_ = false;
  pairPanel_.reset();
}

void PanelShell::closePairing() {
  if (!pairPanel_) return;
  // Taken out of the member first: a pairingEnded() that comes back from the close callback then
  // finds no panel and cannot destroy this one while close() runs.
  auto panel = std::move(pairPanel_);
  panel->close();
}

PermsPanelView& PanelShell::permsPanel() {
  if (!permsPanel_) {
    permsPanel_ = makePermsPanel([this](const std::string& row, std::function<void()> done) {
      if (replies().requestPermission)
        replies().requestPermission(row, std::move(done));
      else if (done)
        done();
    });
    permsPanel_->onChange = [this] {
      if (replies().permissionsChanged) replies().permissionsChanged();
    };
    permsPanel_->onClose = [this] { openedByUser_ = false; };
  }
  return *permsPanel_;
}

void PanelShell::setRows(const std::vector<std::string>& rows) {
  rows_ = rows;
  permsPanel().setRows(rows);
}

void PanelShell::permissionsWatched(const std::vector<std::string>& rows) {
  setRows(rows);
  permsPanel().show(std::nullopt);
}

void PanelShell::permissionsUnwatched() {
  if (!openedByUser_ && permsPanel_) permsPanel_->close();
}

void PanelShell::permissionsNeeded(const std::vector<std::string>& rows, const std::optional<std::string>& neverAsked) {
  rows_ = rows;
  // A hidden list can be left alone here, since each path that shows it sets the rows first.
  if (permsPanel_ && permsPanel_->isVisible()) permsPanel_->setRows(rows);
  if (!neverAsked) return;
  setRows(rows);
  permsPanel().show(*neverAsked);
}

void PanelShell::showPermissions(const std::vector<std::string>& rows) {
  openedByUser_ = true;
  setRows(rows);
  permsPanel().show(std::nullopt);
}

}  // namespace kestrune
