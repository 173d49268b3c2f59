#include "server/Server.h"

#include <algorithm>

#include "model/Log.h"

namespace kestrune {

Server::Server(Neighbours neighbours, std::filesystem::path appFolder, platform::SettingsStore& settings,
               platform::Workspace& workspace, platform::Clock& clock, QObject* parent)
    : QObject(parent),
      n_(std::move(neighbours)),
      appFolder_(std::move(appFolder)),
      settings_(settings),
      workspace_(workspace),
      clock_(clock),
      paired_(*n_.secrets, settings),
      store_(appFolder_) {
  if (auto pending = settings_.value(kForgetPendingKey); pending && pending->is_object()) {
    forgetPending_ = true;
    if (auto since = pending->find("pairedSince"); since != pending->end() && since->is_array())
      for (const auto& id : *since)
        if (id.is_string()) pairedSinceForget_.insert(id.get<std::string>());
  }
}

void Server::saveForgetPending() {
  if (!forgetPending_) {
    settings_.remove(kForgetPendingKey);
    return;
  }
  settings_.set(kForgetPendingKey, Json{{"pairedSince", pairedSinceForget_}});
}

Server::~Server() {
  for (auto [event, id] : workspaceListeners_) event->unsubscribe(id);
  // Connections die with the server; their end handling must not reach back into it.
  for (auto* c : findChildren<Connection*>()) c->onCancelled = nullptr;
}

std::uint16_t Server::port() const { return listening_ ? listener_.serverPort() : 0; }

std::optional<std::string> Server::start(const QHostAddress& address, std::uint16_t port) {
  if (!listener_.listen(address, port)) return listener_.errorString().toStdString();
  listening_ = true;
  if (n_.advertiser) n_.advertiser->start(platform::advertisedHostName(), listener_.serverPort());
  connect(&listener_, &QTcpServer::newConnection, this, &Server::accept);

  QPointer<Server> self(this);
  n_.live->onChange = [self](const LiveState& s) {
    if (self) self->liveChanged(s);
  };
  n_.macros->isLocked = [self] { return self && isLocked(self->n_.live->state()); };
  n_.macros->onProgress = [self](const std::string& id, std::int64_t step, std::int64_t total,
                                 const std::optional<std::string>& error) {
    if (self) self->macroProgress(id, step, total, error);
  };
  n_.live->onArt = [self](const std::string& key, const std::string& image) {
    if (self) self->artChanged(key, image);
  };
  n_.live->onTick = [self] {
    if (self && !self->clients_.empty()) self->checkFinderDesktop();
  };
  auto frontChanged = [self] {
    if (self) self->frontAppChanged();
  };
  auto listen = [this](platform::Subscribers<>& event, platform::Subscribers<>::Listener listener) {
    workspaceListeners_.emplace_back(&event, event.subscribe(std::move(listener)));
  };
  listen(workspace_.activated, frontChanged);
  listen(workspace_.launched, frontChanged);
  listen(workspace_.terminated, frontChanged);
  listen(workspace_.woke, [self] {
    if (self) self->didWake();
  });
  n_.live->start();
  n_.clipboard->onUpdate = [self] {
    if (self) self->sendClipboard();
  };
  n_.quotes->onUpdate = [self] {
    if (self) self->quoteChanged();
  };
  n_.quotes->refresh(now());

  quoteTimer_.setInterval(3600 * 1000);
  connect(&quoteTimer_, &QTimer::timeout, this, &Server::quoteTick);
  quoteTimer_.start();
  clipTimer_.setInterval(1000);
  connect(&clipTimer_, &QTimer::timeout, this, &Server::clipTick);
  clipTimer_.start();
  return std::nullopt;
}

void Server::accept() {
  while (QTcpSocket* socket = listener_.nextPendingConnection()) {
    if (pending_.size() >= kMaxPendingConnections) {
      // Too many connections are still waiting for their hello: this one goes at once,
      // so a flood of silent connections cannot pile up.
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto* c = new Connection(socket, monotonic(), this);
    pending_.insert(c);
    QPointer<Server> self(this);
    c->onMessage = [self](Connection& conn, const Message& m) {
      if (self) self->handleMessage(conn, m);
    };
    c->onCancelled = [self](Connection& conn) {
      if (self) self->connectionEnded(conn);
    };
    QTimer::singleShot(kHelloDeadlineMs, c, [self, c] {
      if (self) self->helloDeadline(*c);
    });
    c->liveness.setInterval(kLivenessIntervalMs);
    connect(&c->liveness, &QTimer::timeout, c, [self, c] {
      if (self) self->livenessTick(*c);
    });
    c->liveness.start();
    c->start();
  }
}

void Server::helloDeadline(Connection& c) {
  if (!c.authorized) c.cancel();
}

void Server::livenessTick(Connection& c) {
  double t = monotonic();
  auto verdict = idleCheck(c.lastActivity, c.lastTick, t);
  c.lastTick = t;
  c.lastActivity = verdict.lastActivity;
  if (verdict.cancel) c.cancel();
}

void Server::connectionEnded(Connection& c) {
  pending_.erase(&c);
  clients_.erase(std::remove(clients_.begin(), clients_.end(), &c), clients_.end());
  stopPermsWatch(c);
  if (c.authorized && clients_.empty()) n_.live->setTimer(false);
}

void Server::authorize(Connection& c) {
  c.authorized = true;
  pending_.erase(&c);
  if (clients_.empty()) n_.live->setTimer(true);
  clients_.push_back(&c);
  n_.live->refresh();
  syncClient(c);
}

void Server::broadcast(const Message& message) {
  // A failed send ends its connection and takes it out of the list: walk a copy.
  auto targets = clients_;
  for (auto* c : targets) c->sendLine(message);
}

void Server::didWake() { n_.live->refresh(); }

}  // namespace kestrune
