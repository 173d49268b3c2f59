#pragma once
// Decks made by the edit-operation checks and reused by later groups: the starter deck
// without its clock, and that deck with a weather widget added to its first page.
#include <string>

#include "model/Deck.h"

namespace kestrune::selfcheck {

// The starter deck with the module "clock" removed (the starter deck itself should the
// removal fail).
const Layout& noClockDeck();

struct AddedDeck {
  Layout layout;
  std::string id;  // the added weather widget
};
// noClockDeck with a weather widget added to "Desk" at the first free place.
const AddedDeck& weatherAddedDeck();

// The id of the first key of the first page, or the empty id.
std::string firstKeyId(const Layout& deck);

}  // namespace kestrune::selfcheck
