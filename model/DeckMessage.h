#pragma once
// The "deck" message: the deck's wire form with its revision and the feature list.
#include <cstdint>
#include <string>
#include <vector>

#include "model/Deck.h"
#include "model/Message.h"

namespace kestrune {

// "pages", "templates", "todo", "badges", "perms", then "custom" unless deck.json is
// the untouched starter deck.
std::vector<std::string> deckFeatures(bool untouchedStarter);

// pages as faces, favorites (the deck's own or the defaults), the default favorites,
// the revision and the features.
Message deckMessage(const Layout& layout, std::int64_t rev, bool untouchedStarter);

}  // namespace kestrune
