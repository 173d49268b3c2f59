// The full sync of one iPad and the broadcasts that keep every authorized iPad current.
#include "server/Server.h"

namespace kestrune {

Message Server::deckMessage() const { return kestrune::deckMessage(deck_, rev_, isStarterDeck(loadedData_)); }

Message Server::liveMessage(const LiveState& state) const {
  Message m("live");
  m.live = sanitizeLive(state);
  return m;
}

void Server::syncClient(Connection& c) {
  c.sendLine(deckMessage());
  sendTemplates(c);
  c.sendLine(liveMessage(n_.live->state()));
  if (auto art = n_.live->art()) {
    const auto& track = n_.live->state().track;
    if (track && trackKey(*track) == art->first) {
      Message m("art");
      m.name = art->first;
      m.art = art->second;
      c.sendLine(m);
    }
  }
  sendQuote(c);
  n_.quotes->refresh(now());
  consents_.sendClipboard();
  shortcuts_.send();
}

// The user's saved templates; the built-in ones the iPad knows by id.
void Server::sendTemplates(Connection& c) {
  Message m("templates");
  std::vector<TemplateFace> faces;
  for (const auto& item : UserTemplates::list(appFolder_ / "templates"))
    faces.push_back(TemplateFace{item.id, item.title, layoutCode(item.deck.pages)});
  m.templates = std::move(faces);
  c.sendLine(m);
}

void Server::sendQuote(Connection& c) {
  auto q = n_.quotes->storedQuote();
  if (!q) return;
  Message m("quote");
  m.quote = q->text;
  m.author = q->author;
  m.day = q->day;
  c.sendLine(m);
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
  auto targets = pool_.clients();
  for (auto* c : targets) sendQuote(*c);
}

void Server::sendTemplatesToAll() {
  auto targets = pool_.clients();
  for (auto* c : targets) sendTemplates(*c);
}

}  // namespace kestrune
