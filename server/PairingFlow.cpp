// Pairing windows, the permissions panel and watch, and forgetting paired iPads.
#include <algorithm>

#include "model/Log.h"
#include "server/Server.h"

namespace kestrune {

void Server::startPairing() {
  if (pairPanel_) pairPanel_->close();  // its close callback drops the old window
  pairWindow_.reset();
  auto code = makePairCode();
  if (!code) {
    logLine("the secure random source failed; no pairing code was made");
    return;
  }
  pairWindow_.emplace(*code, monotonic());
  QPointer<Server> self(this);
  pairPanel_ = n_.shell->makePairingPanel(
      *pairWindow_,
      [self] {
        if (self) self->pairingPanelClosed();
      },
      [self] {
        if (!self) return;
        // Renewing replaces the panel that asked for it: do it after its callback returns.
        QMetaObject::invokeMethod(
            self,
            [self] {
              if (self) self->startPairing();
            },
            Qt::QueuedConnection);
      });
  pairPanel_->show();
}

void Server::pairingPanelClosed() { pairWindow_.reset(); }

PermsPanelView& Server::permsPanel() {
  if (!permsPanel_) {
    QPointer<Server> self(this);
    permsPanel_ = n_.shell->makePermsPanel([self](const std::string& row, std::function<void()> done) {
      if (self)
        self->n_.live->request(row, std::move(done));
      else if (done)
        done();
    });
    permsPanel_->onChange = [self] {
      if (self) self->sendPerms();
    };
    permsPanel_->onClose = [self] {
      if (self) self->permsByUser = false;
    };
  }
  return *permsPanel_;
}

std::vector<std::string> Server::neededRows() const { return n_.permissions->needed(deck_); }

int Server::permsToAllow() {
  int count = 0;
  for (const auto& row : neededRows())
    if (n_.permissions->state(row) != Permissions::State::granted) ++count;
  return count;
}

void Server::sendPerms(Connection* only) {
  std::vector<Connection*> targets = only ? std::vector<Connection*>{only} : permsWatchers_;
  if (targets.empty()) return;
  Message m("perms");
  m.perms = n_.permissions->permRows(neededRows());
  for (auto* c : targets) c->sendLine(m);
}

void Server::watchPerms(Connection& c) {
  if (std::find(permsWatchers_.begin(), permsWatchers_.end(), &c) == permsWatchers_.end()) permsWatchers_.push_back(&c);
  auto& panel = permsPanel();
  panel.setRows(neededRows());
  panel.show(std::nullopt);
  sendPerms(&c);
}

void Server::stopPermsWatch(Connection& c) {
  auto it = std::find(permsWatchers_.begin(), permsWatchers_.end(), &c);
  if (it == permsWatchers_.end()) return;
  permsWatchers_.erase(it);
  if (permsWatchers_.empty() && !permsByUser && permsPanel_) permsPanel_->close();
}

bool Server::hasPairedIPad() { return paired_.hasPairedIPad(); }

void Server::forgetPairedIPads() {
  bool forgotten = paired_.forgetAll();
  if (forgotten && forgetPending_) {
    forgetPending_ = false;
    pairedSinceForget_.clear();
    saveForgetPending();
  }
  if (!forgotten) {
    // The iPads are cut off all the same, and none of them may come back with its old
    // token while the store still holds it.
    forgetPending_ = true;
    pairedSinceForget_.clear();
    saveForgetPending();
    logLine("the paired iPads could not be removed from the secret store");
    n_.shell->showAlert(
        "Kestrune could not remove the paired iPads from the secret store. They are disconnected and cannot reconnect "
        "until they pair again.");
  }
  auto targets = clients_;
  for (auto* c : targets) c->cancel();
}

}  // namespace kestrune
