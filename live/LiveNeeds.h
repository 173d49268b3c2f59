#pragma once
// What the modules of a deck need of the live state: which readers run, which sources
// are on, and which permissions the deck calls for.
#include <set>
#include <string>
#include <vector>

#include "model/Deck.h"

namespace kestrune {

struct LiveNeeds {
  // The defaults are the needs used before the first deck is loaded.
  bool audio = true;             // output volume, microphone and output mute
  bool stats = true;             // processor, memory, battery, disk
  bool nowPlaying = true;        // the track now playing
  bool displays = true;          // some module shows displays (nothing is read for it)
  std::set<std::string> states;  // "keepawake", "darkmode" and "output:" keys to read
  bool todos = false;
  std::set<std::string> badges;  // badge kinds to read
  bool weather = false;
  bool calendar = false;

  LiveNeeds() = default;
  // The needs of the modules of these pages (favorites are not looked at).
  explicit LiveNeeds(const std::vector<Page>& pages);

  bool operator==(const LiveNeeds&) const = default;
};

}  // namespace kestrune
