#pragma once
// The rules for a deck edited on the iPad. The iPad sends its whole edited deck back as
// faces; nothing in them is trusted. The new deck is rebuilt over the current one: the
// computer keeps titles, actions, icons, hints, states, folder targets and hidden
// shortcuts; the iPad gives places and sizes, page order, names and applications,
// favorites and a few widget settings; new modules may only be widgets, or keys and
// display keys for what this computer offered. The first broken rule refuses the whole
// edit with a DeckError carrying a readable message.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/Deck.h"
#include "model/DeckFaces.h"

namespace kestrune {

// What the server has offered the iPad since it started.
struct IPadOffers {
  std::set<std::string> apps;                             // application names
  std::map<std::vector<std::string>, std::string> menus;  // full path → shortcut text or ""
  std::map<std::string, std::string> displays;            // display id → name
};

// Page names after renames on the iPad: old name → new name.
using PageRenames = std::map<std::string, std::string>;
// The current modules by id (the later of two modules with one id wins).
using ModulesById = std::map<std::string, Module>;

// The widget types the iPad may add.
const std::set<std::string>& iPadWidgetTypes();

// The new deck, or a DeckError. Changes nothing in memory or on disk.
Layout mergeIPadLayout(const Layout& current, const std::vector<PageFace>& pages,
                       const std::optional<std::vector<ModuleFace>>& favorites, const IPadOffers& offers);

Page mergeIPadPage(const PageFace& face, const Page* old, const ModulesById& modules, const PageRenames& renames,
                   const IPadOffers& offers);

Module mergeIPadModule(const ModuleFace& face, const ModulesById& modules, const PageRenames& renames,
                       const IPadOffers& offers);

// A new application key or menu key for an offered application or menu item.
std::optional<Module> keyFromOffer(const ModuleFace& face, const IPadOffers& offers);

// A water interval as stored: absent for the default (60) and for values not offered.
std::optional<std::int64_t> normalizedWaterEvery(std::optional<std::int64_t> every);

}  // namespace kestrune
