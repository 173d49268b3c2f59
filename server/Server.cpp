/*
 * Wires the deck, the connection pool, pairing and the platform services together, and turns their
 * events into messages for the iPads. The constructor subscribes to the deck and the pool and
 * hands the shell its replies; start then opens the listener and, if that works, subscribes to the
 * services and starts them. Authorizing the first iPad turns on the live timer and, where needed,
 * clipboard polling; the end of the last one turns both off.
 */
#include "server/Server.h"

#include <QPointer>

#include "model/Log.h"

namespace kestrune {

Server::Server(Neighbours neighbours, LoadedDeck& deck, platform::SettingsStore& settings,
               platform::Workspace& workspace, platform::Clock& clock, QObject* parent)
    : QObject(parent),
      n_(std::move(neighbours)),
      loaded_(deck),
      settings_(settings),
      workspace_(workspace),
      clock_(clock),
      pool_(*this, clock),
      pairing_(*n_.secrets, settings, *n_.shell, clock),
      perms_(*n_.permissions, *n_.shell),
      presses_(*this),
      layouts_(*this),
      menus_(*this),
      shortcuts_(*this),
      consents_(*this) {
  listening_.push_back(loaded_.reloaded.subscribe([this](bool taken) { deckReloaded(taken); }));
  listening_.push_back(pool_.received.subscribe([this](Connection& c, const Message& m) { handleMessage(c, m); }));
  listening_.push_back(pool_.ended.subscribe([this](Connection& c) { connectionEnded(c); }));
  // A hello whose answer waited for the secret store.
  pairing_.authorized = [this](Connection& c, const std::string& deviceId) { authorize(c, deviceId); };

  // The shell keeps these replies and may call one late; self reads null once the server is gone.
  QPointer<Server> self(this);
  ShellReplies replies;
  replies.pairingClosed = [self] {
    if (self) self->pairing_.closed();
  };
  replies.pairingRenew = [self] {
    if (!self) return;
    // Renewing replaces the window that asked for it: do it after its call returns.
    QMetaObject::invokeMethod(
        self,
        [self] {
          if (self) self->startPairing();
        },
        Qt::QueuedConnection);
  };
  replies.requestPermission = [self](const std::string& row, std::function<void()> done) {
    // done is called even without a server, so whoever waits for the answer is not left waiting.
    if (self)
      self->n_.live->request(row, std::move(done));
    else if (done)
      done();
  };
  replies.permissionsChanged = [self] {
    if (self) self->perms_.send(self->loaded_.deck());
  };
  n_.shell->setReplies(std::move(replies));
  if (loaded_.bytes()) deckReloaded(true);
}

// Members go in reverse order of declaration, so pool_ and the handlers would go before
// listening_. Leaving the events first keeps a late one from reaching a destroyed member.
Server::~Server() { listening_.clear(); }

std::optional<std::string> Server::start(const QHostAddress& address, std::uint16_t port) {
  if (auto error = pool_.listen(address, port)) return error;
  // The port is asked of the pool after listen, as with port 0 the number is known only from then
  // on.
  if (n_.advertiser) n_.advertiser->start(platform::advertisedHostName(), pool_.port());

  QPointer<Server> self(this);
  listening_.push_back(n_.live->changed.subscribe([self](const LiveState& s) {
    if (self) self->broadcast(self->liveMessage(s));
  }));
  n_.macros->isLocked = [self] { return self && isLocked(self->n_.live->state()); };
  listening_.push_back(n_.macros->progressed.subscribe(
      [self](const std::string& id, std::int64_t step, std::int64_t total, const std::optional<std::string>& error) {
        if (self) self->macroProgress(id, step, total, error);
      }));
  listening_.push_back(n_.live->artChanged.subscribe([self](const std::string& key, const std::string& image) {
    if (self) self->artChanged(key, image);
  }));
  listening_.push_back(n_.live->ticked.subscribe([self] {
    if (self && self->hasClients()) self->shortcuts_.checkFileManagerDesktop();
  }));
  auto frontChanged = [self] {
    if (self) self->frontAppChanged();
  };
  auto listen = [this](platform::Subscribers<>& event, platform::Subscribers<>::Listener listener) {
    listening_.push_back(event.subscribe(std::move(listener)));
  };
  listen(workspace_.activated, frontChanged);
  listen(workspace_.launched, frontChanged);
  listen(workspace_.terminated, frontChanged);
  listen(workspace_.woke, [self] {
    if (self) self->didWake();
  });
  liveStarted_ = true;
  n_.live->applyNeeds();
  n_.live->start();
  listening_.push_back(n_.clipboard->updated.subscribe([self] {
    if (self) self->consents_.sendClipboard();
  }));
  listening_.push_back(n_.clipboard->changed.subscribe([self] {
    if (self) self->clipTick();
  }));
  listening_.push_back(n_.quotes->updated.subscribe([self] {
    if (self) self->quoteChanged();
  }));
  // Comes after the subscription, so that an update from this first refresh is heard.
  n_.quotes->refresh(now());

  quoteTimer_.setInterval(3600 * 1000);
  connect(&quoteTimer_, &QTimer::timeout, this, [this] { n_.quotes->refresh(now()); });
  quoteTimer_.start();
  // A clipboard that announces its changes is read then; any other is polled every
  // second while an iPad is connected.
  clipTimer_.setTimerType(Qt::PreciseTimer);
  clipTimer_.setInterval(1000);
  connect(&clipTimer_, &QTimer::timeout, this, &Server::clipTick);
  return std::nullopt;
}

void Server::connectionEnded(Connection& c) {
  perms_.stop(c);
  // A connection that was never authorized started no timer, so its end stops none.
  if (c.authorized && pool_.clients().empty()) {
    n_.live->setTimer(false);
    clipTimer_.stop();
  }
}

void Server::authorize(Connection& c, const std::string& deviceId) {
  // Tested before pool_.authorize, after which c itself counts as a client and the list is no
  // longer empty.
  if (pool_.clients().empty()) {
    n_.live->setTimer(true);
    if (!n_.clipboard->announcesChanges() && !clipTimer_.isActive()) {
      // What was copied while nobody looked stays out of the history.
      n_.clipboard->poll(false);
      clipTimer_.start();
    }
  }
  pool_.authorize(c, deviceId);
  n_.live->refresh();
  syncClient(c);
}

void Server::startPairing() { pairing_.open(); }

void Server::startPairingUnlessPaired() {
  QPointer<Server> self(this);
  pairing_.whenPairedKnown([self](bool paired) {
    if (self && !paired) self->startPairing();
  });
}

void Server::forgetPairedIPads() {
  pairing_.forgetAll();
  pool_.cancelClients();
}

void Server::frontAppChanged() {
  n_.live->refresh();
  shortcuts_.send();
}

void Server::didWake() {
  // Overdue connections go first, so a change that refresh finds is not sent to them.
  pool_.dropOverdue();
  n_.live->refresh();
}

void Server::clipTick() {
  // Unset consent counts as no. When a condition fails the clipboard is still polled, with
  // recording false, so that a copy made while locked is passed over, not picked up at the first
  // tick after unlocking.
  bool recording = hasClipboardWidget(loaded_.deck().pages) && n_.clipboard->consent().value_or(false) &&
                   !isLocked(n_.live->state());
  n_.clipboard->poll(recording);
}

}  // namespace kestrune
