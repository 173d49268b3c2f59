// The full sync of one iPad and the broadcasts that keep every authorized iPad current.
#include "server/Server.h"

namespace kestrune {

Message Server::deckMessage() const {
  return kestrune::deckMessage(loaded_.deck(), loaded_.rev(), loaded_.isStarter());
}

Message Server::liveMessage(const LiveState& state) const {
  Message m("live");
  m.live = sanitizeLive(state);
  return m;
}

void Server::syncClient(Connection& c) { syncClients({&c}); }

// Each message of the sync is built and encoded once, however many iPads get it.
void Server::syncClients(std::vector<Connection*> targets) {
  if (targets.empty()) return;
  std::vector<Connection::Encoded> lines;
  lines.push_back(Connection::encode(deckMessage()));
  lines.push_back(Connection::encode(templatesMessage()));
  lines.push_back(Connection::encode(liveMessage(n_.live->state())));
  if (auto art = n_.live->art()) {
    const auto& track = n_.live->state().track;
    if (track && trackKey(*track) == art->first) {
      Message m("art");
      m.name = art->first;
      m.art = art->second;
      lines.push_back(Connection::encode(m));
    }
  }
  if (auto quote = quoteMessage()) lines.push_back(Connection::encode(*quote));
  // Only the iPads being synced: the others have the clipboard as it is.
  if (auto clipboard = consents_.clipboardMessage()) lines.push_back(Connection::encode(*clipboard));
  // A failed send ends only its own connection; the others still get everything.
  for (auto* c : targets)
    for (const auto& line : lines) c->sendLine(line);
  n_.quotes->refresh(now());
  shortcuts_.send();
}

// The user's saved templates; the built-in ones the iPad knows by id.
Message Server::templatesMessage() const {
  Message m("templates");
  std::vector<TemplateFace> faces;
  for (const auto& item : UserTemplates::list(appFolder() / "templates"))
    faces.push_back(TemplateFace{item.id, item.title, layoutCode(item.deck.pages)});
  m.templates = std::move(faces);
  return m;
}

std::optional<Message> Server::quoteMessage() const {
  auto q = n_.quotes->storedQuote();
  if (!q) return std::nullopt;
  Message m("quote");
  m.quote = q->text;
  m.author = q->author;
  m.day = q->day;
  return m;
}

void Server::macroProgress(const std::string& keyId, std::int64_t step, std::int64_t total,
                           const std::optional<std::string>& error) {
  Message m("macro");
  m.id = keyId;
  m.value = static_cast<double>(step);
  m.total = total;
  m.error = error;
  broadcast(m);
  if (error) {
    auto it = macroNames_.find(keyId);
    std::string name = it != macroNames_.end() ? it->second : "Macro";
    Message notice("notice");
    notice.error = "\u201C" + name + "\u201D stopped. " + *error;
    broadcast(notice);
  }
  macroProgressed.notify(keyId, step, total, error);
}

void Server::artChanged(const std::string& key, const std::string& image) {
  Message m("art");
  m.name = key;
  m.art = image;
  broadcast(m);
}

void Server::quoteChanged() {
  if (auto quote = quoteMessage()) broadcast(*quote);
}

void Server::sendTemplatesToAll() { broadcast(templatesMessage()); }

}  // namespace kestrune
