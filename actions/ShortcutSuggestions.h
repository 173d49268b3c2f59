#pragma once
// The menu commands the shortcuts widget offers: those with a shortcut that is not one
// every user knows, without the paths the deck hides, most used first.
#include <set>
#include <string>
#include <vector>

#include "actions/ShortcutUsage.h"
#include "model/WireRecords.h"

namespace kestrune::actions {

// The twelve shortcuts never offered.
const std::vector<std::string>& commonMenuShortcuts();

// `entries` (in menu order) that have a shortcut outside commonMenuShortcuts and a path
// outside `leaveOut`, sorted by use count (a missing count is 0), highest first; equal
// counts keep menu order.
std::vector<MenuEntry> shortcutSuggestions(const std::vector<MenuEntry>& entries, const UsageCounts& counts,
                                           const std::set<std::vector<std::string>>& leaveOut);

}  // namespace kestrune::actions
