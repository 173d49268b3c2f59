#pragma once
// The constant decks: the starter deck a new deck.json gets, the built-in template decks
// the iPad can apply by id, and the default favorites that stand in for a deck's own.
// Each is built once on first use (safe under concurrent first use) and then only read.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/Deck.h"

namespace kestrune {

// Three pages: "Desk", "Media" and "Meeting".
const Layout& starterDeck();

// Template id → deck: "blank", "desk" (the starter deck), "meeting", "developer",
// "creator", "study", "office".
const std::map<std::string, Layout>& templateDecks();

// The template deck with this id, or nullptr.
const Layout* templateDeck(const std::string& id);

// The distinct keys of the starter deck (first of each action, in page order): 20 keys.
const std::vector<Module>& defaultFavorites();

// True when bytes are present and equal, byte for byte, to the encoded starter deck.
bool isStarterDeck(const std::optional<std::string>& bytes);

// The name under which the desktop reports the Zoom application (the "Meeting" page
// switches to the deck when it comes to the front).
inline constexpr const char* kZoomAppName = "Zoom";

}  // namespace kestrune
