#pragma once
// Per-application use counts of menu commands pressed from the shortcuts widget, kept
// in the settings store under "shortcutUsage": application key → menu path key → count.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/SettingsStore.h"

namespace kestrune::actions {

using UsageCounts = std::map<std::string, std::int64_t>;

inline constexpr const char* shortcutUsageKey = "shortcutUsage";
inline constexpr std::size_t usagePathsPerApp = 100;
inline constexpr std::size_t usageAppLimit = 50;

// The key of a menu path: its titles joined by U+001F.
std::string shortcutPathKey(const std::vector<std::string>& path);

// The counts stored for one application; empty when there are none or the stored value
// is not a map of maps of whole numbers.
UsageCounts readShortcutUsage(const platform::SettingsStore& store, const std::string& app);

// Adds one use of `path` for `app`, keeps at most 100 paths for the application and at
// most 50 applications (dropping the one with the fewest uses, never `app` itself), and
// writes the whole store back. An unreadable stored value is replaced by a fresh store.
void recordShortcutUse(platform::SettingsStore& store, const std::string& app, const std::vector<std::string>& path);

// `counts` cut down to at most `limit` entries, highest counts first. Among entries tied
// at the cut, `justRecorded` (when given) survives, so a new use is never the one lost.
UsageCounts keepMostUsed(const UsageCounts& counts, std::size_t limit,
                         const std::optional<std::string>& justRecorded = std::nullopt);

}  // namespace kestrune::actions
