/*
 * Carries out the deck and template changes an iPad asks for, checking each request before
 * anything is written. Saving a layout, applying a template and saving one need an unlocked Mac
 * and a current deck revision; deleting relies on the dispatcher for the lock check. Exceptions
 * from the write become the text of the refusal. Success has no direct answer: deck changes go
 * through loadedDeck(), and template changes send the new list to all clients.
 */
#include "server/LayoutHandler.h"

#include <exception>

#include "model/TextRules.h"

namespace kestrune {

namespace {

// Checked before saving: with 23 templates one more is accepted, with 24 the next is refused.
constexpr std::size_t kMaxUserTemplates = 24;

void reply(Connection& c, const std::string& type, const std::string& error) {
  Message m(type);
  m.error = error;
  c.sendLine(m);
}

}  // namespace

bool LayoutHandler::locked() const { return isLocked(s_.services().live->state()); }

void LayoutHandler::layout(Connection& c, const Message& m) {
  if (locked()) return reply(c, "rejected", "Unlock the Mac to save the layout.");
  if (!s_.loadedDeck().current(m.rev))
    return reply(c, "rejected", "The deck changed on the Mac while you were editing.");
  IPadOffers offers = s_.offers().iPadOffers();
  offers.displays.clear();  // display keys are never added from the iPad
  try {
    // Missing pages are merged as an empty list, while missing favorites are passed on as missing.
    // A merge that throws skips the save, so the deck is not written.
    Layout merged = mergeIPadLayout(s_.deck(), m.pages.value_or(std::vector<PageFace>{}), m.favorites, offers);
    s_.loadedDeck().save(merged);
  } catch (const std::exception& e) {
    return reply(c, "rejected", e.what());
  }
}

// A built-in template wins over a user template with the same id. A missing or unknown name ends
// the request without an answer, before the lock is looked at.
void LayoutHandler::applyTemplate(Connection& c, const Message& m) {
  if (!m.name) return;
  std::optional<Layout> chosen;
  if (const Layout* builtIn = templateDeck(*m.name)) {
    chosen = *builtIn;
  } else {
    for (auto& item : UserTemplates::list(s_.appFolder() / "templates"))
      if (item.id == *m.name) {
        chosen = std::move(item.deck);
        break;
      }
  }
  if (!chosen) return;
  if (locked()) return reply(c, "notice", "Unlock the Mac to change the deck.");
  if (!s_.loadedDeck().current(m.rev)) return reply(c, "notice", "The deck changed on the Mac. Try again.");
  // Over a deck the user made, only a confirmed request replaces it.
  if (!m.confirm.value_or(false) && !s_.loadedDeck().isStarter()) return;
  try {
    s_.loadedDeck().replace(*chosen);
  } catch (const std::exception& e) {
    return reply(c, "notice", e.what());
  }
}

void LayoutHandler::saveTemplate(Connection& c, const Message& m) {
  if (locked()) return reply(c, "notice", "Unlock the Mac to save a template.");
  if (!s_.loadedDeck().current(m.rev)) return reply(c, "notice", "The deck changed on the Mac. Try again.");
  // The cleaned title, not the raw name, is what the checks below compare and what is saved.
  auto title = cleanLimited(m.name, templateNameLimit);
  if (!title)
    return reply(c, "notice", "A template name is 1 to " + std::to_string(templateNameLimit) + " characters.");
  auto folder = s_.appFolder() / "templates";
  if (UserTemplates::isNameTaken(*title, folder))
    return reply(c, "notice", "There is already a template called \u201C" + *title + "\u201D.");
  if (UserTemplates::list(folder).size() >= kMaxUserTemplates)
    return reply(c, "notice",
                 "You can keep at most " + std::to_string(kMaxUserTemplates) + " templates. Delete one first.");
  try {
    UserTemplates::save(*title, s_.deck(), folder);
  } catch (const std::exception& e) {
    return reply(c, "notice", e.what());
  }
  s_.sendTemplatesToAll();
}

// A missing id is looked up as empty text. When nothing was deleted, no list is sent.
void LayoutHandler::deleteTemplate(const Message& m) {
  // Only ids the folder lists are deleted, so no text from the iPad becomes a path.
  if (!UserTemplates::deleteTemplate(m.id.value_or(""), s_.appFolder() / "templates")) return;
  s_.sendTemplatesToAll();
}

}  // namespace kestrune
