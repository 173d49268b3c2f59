#pragma once
// The model records, rules and pairing helpers the server is built on, gathered in one
// place so the rest of the server names them the same way whichever version is linked.
#include "server/fake/DeckStandIn.h"
#include "server/fake/PairingStandIn.h"
#include "server/fake/WireStandIn.h"

namespace kestrune {

using standin::drainLines;
using standin::encodeLine;
using standin::idleCheck;
using standin::Message;

using LiveState = Json;
inline LiveState sanitizeLive(const LiveState& s) { return s; }

using standin::defaultFavoriteFaces;
using standin::DeckLoad;
using standin::emptyLayout;
using standin::favoriteFaces;
using standin::findModule;
using standin::isStarterDeck;
using standin::Layout;
using standin::loadDeck;
using standin::pageFaces;
using standin::pagesByApp;
using standin::templateFaces;

inline bool hasClipboardWidget(const Layout& deck) { return standin::hasWidget(deck, "clipboard"); }
inline bool hasShortcutsWidget(const Layout& deck) { return standin::hasWidget(deck, "shortcuts"); }
inline std::string moduleType(const Json& module) { return module.value("type", ""); }

using standin::constantTimeEqual;
using standin::fillRandomBytes;
using standin::groupedCode;
using standin::makePairCode;
using standin::PairWindow;

}  // namespace kestrune

namespace kestrune {
// The identity of a track: app, title, artist and whole seconds, joined by U+001F.
inline std::string trackKey(const Json& track) {
  auto text = [&](const char* k) { return track.contains(k) && track[k].is_string() ? track[k].get<std::string>() : std::string(); };
  double d = track.contains("duration") && track["duration"].is_number() ? track["duration"].get<double>() : 0;
  const std::string sep = "\x1F";
  return text("app") + sep + text("title") + sep + text("artist") + sep + std::to_string(static_cast<long long>(d));
}
}  // namespace kestrune
