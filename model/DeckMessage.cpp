/*
 * Assembles the "deck" message: derives the wire form from the layout, moves its lists into the
 * message, then adds the revision and the feature names, of which only "custom" depends on the
 * starter flag.
 */
#include "model/DeckMessage.h"

#include "model/DeckFaces.h"

namespace kestrune {

std::vector<std::string> deckFeatures(bool untouchedStarter) {
  std::vector<std::string> features = {"pages", "templates", "todo", "badges", "perms"};
  if (!untouchedStarter) features.push_back("custom");
  return features;
}

Message deckMessage(const Layout& layout, std::int64_t rev, bool untouchedStarter) {
  DeckWireForm form = deckWireForm(layout);
  Message m("deck");
  m.pages = std::move(form.pages);
  m.rev = rev;
  m.favorites = std::move(form.favorites);
  m.favoriteDefaults = std::move(form.favoriteDefaults);
  m.features = deckFeatures(untouchedStarter);
  return m;
}

}  // namespace kestrune
