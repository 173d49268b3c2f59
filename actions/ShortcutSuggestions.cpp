/*
 * Filters and ranks menu commands by how often they were used. Entries pass the shortcut and path
 * filters first, then take their count under shortcutPathKey, the same key the usage counts are
 * recorded under. The result holds copies of the entries, made once the order is settled.
 */
#include "actions/ShortcutSuggestions.h"

#include <algorithm>

namespace kestrune::actions {

const std::vector<std::string>& commonMenuShortcuts() {
  // Control is the command key of Linux applications; glyphs in the order the menu
  // reader writes them (Control, Alt, Shift).
  static const std::vector<std::string> list = {"⌃C", "⌃V", "⌃X",  "⌃Z", "⌃⇧Z", "⌃A",
                                                "⌃Q", "⌃H", "⌃⌥H", "⌃M", "⌃W",  "⌃,"};
  return list;
}

std::vector<MenuEntry> shortcutSuggestions(const std::vector<MenuEntry>& entries, const UsageCounts& counts,
                                           const std::set<std::vector<std::string>>& leaveOut) {
  const auto& common = commonMenuShortcuts();
  struct Candidate {
    const MenuEntry* entry;
    std::int64_t count;
  };
  std::vector<Candidate> kept;
  for (const auto& entry : entries) {
    if (!entry.key) continue;
    if (std::find(common.begin(), common.end(), *entry.key) != common.end()) continue;
    if (leaveOut.count(entry.path)) continue;
    auto it = counts.find(shortcutPathKey(entry.path));
    kept.push_back({&entry, it == counts.end() ? 0 : it->second});
  }
  // The sort must be stable to keep menu order among equals: counts 0, 3, 0 come out as the 3,
  // then the first 0, then the second.
  std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.count > b.count; });
  std::vector<MenuEntry> out;
  out.reserve(kept.size());
  for (const auto& c : kept) out.push_back(*c.entry);
  return out;
}

}  // namespace kestrune::actions
