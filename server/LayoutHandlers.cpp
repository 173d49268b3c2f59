// Deck changes from the iPad: its edited layout, applying a template, saving the deck as
// a template and deleting one. Each refusal is one answer to the requester; a change on
// disk is followed by a reload, which syncs every iPad.
#include <exception>

#include "model/TextRules.h"
#include "server/Server.h"

namespace kestrune {

namespace {

constexpr std::size_t kMaxUserTemplates = 24;

void reply(Connection& c, const std::string& type, const std::string& error) {
  Message m(type);
  m.error = error;
  c.sendLine(m);
}

}  // namespace

// Both the revision the iPad worked from and the file's bytes must still be current, so
// an edit made on the computer meanwhile is never overwritten.
bool LayoutHandlers::deckCurrent(const Server& s, const Message& m) {
  return m.rev && *m.rev == s.rev_ && !s.store_.changedOnDisk(s.loadedData_);
}

void LayoutHandlers::layout(Server& s, Connection& c, const Message& m) {
  if (isLocked(s.n_.live->state())) return reply(c, "rejected", "Unlock the Mac to save the layout.");
  if (!deckCurrent(s, m)) return reply(c, "rejected", "The deck changed on the Mac while you were editing.");
  IPadOffers offers = s.menuOffers().iPadOffers();
  offers.displays.clear();  // display keys are never added from the iPad
  try {
    Layout merged = mergeIPadLayout(s.deck_, m.pages.value_or(std::vector<PageFace>{}), m.favorites, offers);
    s.store_.saveDeck(merged);
  } catch (const std::exception& e) {
    return reply(c, "rejected", e.what());
  }
  s.reload();
}

void LayoutHandlers::applyTemplate(Server& s, Connection& c, const Message& m) {
  if (!m.name) return;
  std::optional<Layout> chosen;
  if (const Layout* builtIn = templateDeck(*m.name)) {
    chosen = *builtIn;
  } else {
    for (auto& item : UserTemplates::list(s.appFolder_ / "templates"))
      if (item.id == *m.name) {
        chosen = std::move(item.deck);
        break;
      }
  }
  if (!chosen) return;
  if (isLocked(s.n_.live->state())) return reply(c, "notice", "Unlock the Mac to change the deck.");
  if (!deckCurrent(s, m)) return reply(c, "notice", "The deck changed on the Mac. Try again.");
  // Over a deck the user made, only a confirmed request replaces it.
  if (!m.confirm.value_or(false) && !isStarterDeck(s.loadedData_)) return;
  try {
    s.store_.replaceDeck(*chosen, s.loadedData_);
  } catch (const std::exception& e) {
    return reply(c, "notice", e.what());
  }
  s.reload();
}

void LayoutHandlers::saveTemplate(Server& s, Connection& c, const Message& m) {
  if (isLocked(s.n_.live->state())) return reply(c, "notice", "Unlock the Mac to save a template.");
  if (!deckCurrent(s, m)) return reply(c, "notice", "The deck changed on the Mac. Try again.");
  auto title = cleanLimited(m.name, templateNameLimit);
  if (!title)
    return reply(c, "notice", "A template name is 1 to " + std::to_string(templateNameLimit) + " characters.");
  auto folder = s.appFolder_ / "templates";
  if (UserTemplates::isNameTaken(*title, folder))
    return reply(c, "notice", "There is already a template called \u201C" + *title + "\u201D.");
  if (UserTemplates::list(folder).size() >= kMaxUserTemplates)
    return reply(c, "notice",
                 "You can keep at most " + std::to_string(kMaxUserTemplates) + " templates. Delete one first.");
  try {
    UserTemplates::save(*title, s.deck_, folder);
  } catch (const std::exception& e) {
    return reply(c, "notice", e.what());
  }
  auto targets = s.clients_;
  for (auto* client : targets) s.sendTemplates(*client);
}

void LayoutHandlers::deleteTemplate(Server& s, const Message& m) {
  // Only ids the folder lists are deleted, so no text from the iPad becomes a path.
  if (!UserTemplates::deleteTemplate(m.id.value_or(""), s.appFolder_ / "templates")) return;
  auto targets = s.clients_;
  for (auto* client : targets) s.sendTemplates(*client);
}

}  // namespace kestrune
