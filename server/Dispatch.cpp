// Message dispatch and the hello exchange that authorizes an iPad.
#include <QString>
#include <QTextBoundaryFinder>

#include "model/Log.h"
#include "server/Server.h"

namespace kestrune {

namespace {

constexpr int kMaxDeviceIdChars = 128;
constexpr int kMaxNameChars = 128;

// Counts user-perceived characters, stopping once more than limit are seen.
int graphemesUpTo(const QString& text, int limit, int* cutAt = nullptr) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  int pos = 0;
  while (pos < text.size()) {
    int next = finder.toNextBoundary();
    if (next < 0) break;
    ++count;
    if (count == limit && cutAt) *cutAt = next;
    if (count > limit) break;
    pos = next;
  }
  return count;
}

std::string firstGraphemes(const std::string& text, int limit) {
  QString q = QString::fromStdString(text);
  int cut = q.size();
  if (graphemesUpTo(q, limit, &cut) <= limit) return text;
  return q.left(cut).toStdString();
}

}  // namespace

void Server::handleMessage(Connection& c, const Message& m) {
  // Lines that arrived together with one that ended the connection find it closed:
  // nothing may pair, authorize or watch on a connection that is already gone.
  if (c.isCancelled()) return;
  if (c.lastActivity) c.lastActivity = monotonic();
  if (m.type == "hello") {
    hello(c, m);
    return;
  }
  if (!c.authorized) return;
  if (m.type == "ping") {
    c.lastActivity = monotonic();
    Message pong("pong");
    pong.value = m.value;
    c.sendLine(pong);
  } else if (m.type == "perms") {
    if (m.value && *m.value == 1)
      watchPerms(c);
    else
      stopPermsWatch(c);
  } else if (m.type == "deleteTemplate") {
    if (isLocked(n_.live->state())) {
      Message notice("notice");
      notice.error = "Unlock the Mac to delete a template.";
      c.sendLine(notice);
      return;
    }
    handleRequest(c, m, std::nullopt);
  } else if (m.type == "press" || m.type == "set") {
    auto module = findModule(m.id, deck_.pages);
    if (module) {
      const auto& type = module->type;
      if (type == "display" || type == "displays") {
        handleRequest(c, m, module);
        return;
      }
    }
    if (isLocked(n_.live->state())) return;
    if (module) handleRequest(c, m, module);
  } else if (m.type == "apps" || m.type == "menu" || m.type == "layout" || m.type == "template" ||
             m.type == "saveTemplate") {
    handleRequest(c, m, std::nullopt);
  }
}

void Server::refuse(Connection& c) { c.sendLineThenClose(Message("unpaired")); }

void Server::hello(Connection& c, const Message& m) {
  if (c.authorized || !m.deviceId || m.deviceId->empty()) return;
  if (graphemesUpTo(QString::fromStdString(*m.deviceId), kMaxDeviceIdChars) > kMaxDeviceIdChars) return;
  const std::string& deviceId = *m.deviceId;
  std::string name = firstGraphemes(m.name.value_or("Unknown device"), kMaxNameChars);

  if (m.code) {
    // The token is made before the code is looked at, so a wrong code costs the same.
    auto token = makePairToken();
    if (!token) {
      logLine("the secure random source failed; pairing refused");
      refuse(c);
      return;
    }
    if (!pairWindow_ || !pairWindow_->attempt(*m.code, monotonic())) {
      refuse(c);
      return;
    }
    if (!paired_.savePairedToken(deviceId, name, *token)) {
      refuse(c);
      return;
    }
    if (forgetPending_ && pairedSinceForget_.insert(deviceId).second) saveForgetPending();
    Message paired("paired");
    paired.token = encodeToken(*token);
    c.sendLine(paired);
    pairWindow_.reset();
    if (pairPanel_) pairPanel_->showPaired(name);
    authorize(c);
    return;
  }
  if (m.token) {
    if (!tokenAccepted(deviceId, *m.token)) {
      refuse(c);
      return;
    }
    authorize(c);
    return;
  }
  c.sendLineThenClose(Message("denied"));
}

bool Server::tokenAccepted(const std::string& deviceId, const std::string& text) {
  if (forgetPending_ && !pairedSinceForget_.count(deviceId)) {
    // The user forgot every iPad but the secret store kept some: a token from before
    // that moment never gets back in. While nobody has paired since, forgetting can
    // simply be tried again.
    if (!pairedSinceForget_.empty() || !paired_.forgetAll()) return false;
    forgetPending_ = false;
    saveForgetPending();
  }
  return paired_.tokenMatches(deviceId, text);
}

}  // namespace kestrune
