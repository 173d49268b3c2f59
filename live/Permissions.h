#pragma once
// The permission rows: which the deck needs, the state of each as far as it can be
// learned without asking, the rows sent to the iPad, and the stored answers about
// controlling the players. What the system says of each row is handed in as facts.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/Deck.h"
#include "model/WireRecords.h"

namespace kestrune {

namespace platform {
class SettingsStore;
}

namespace Permissions {

enum class Row { accessibility, calendar, reminders, location, music, spotify };
enum class State { granted, notAsked, denied };

// Every row, in the order of every row list.
const std::vector<Row>& allRows();
std::string rawValue(Row row);
std::string title(Row row);
// Only an exact match of a raw value makes a row.
std::optional<Row> rowFromRaw(std::string_view raw);
// The player a row controls ("Music" or "Spotify"); nothing for the other rows.
std::optional<std::string> playerApp(Row row);

// Results of a check whether the players may be controlled.
inline constexpr std::int32_t automationAllowed = 0;
inline constexpr std::int32_t automationRefused = -1743;
inline constexpr std::int32_t automationNotAsked = -1744;
inline constexpr std::int32_t automationNoProcess = -600;

inline constexpr const char* askedAccessibilityKey = "askedAccessibility";
// The desktop's last answer about the location: true allowed, false refused, absent
// while it gave none.
inline constexpr const char* locationAllowedKey = "locationAllowed";
std::string automationKey(Row row);  // "automation.music", "automation.spotify"

// Whether a module needs the key-posting permission.
bool needsAccessibility(const Module& module);

// The rows the deck needs, in row order: accessibility when a module of the pages or
// of the favorites needs it; calendar, reminders and location from the pages' needs;
// the player rows when now playing is needed and the player is installed.
std::vector<Row> needed(const std::vector<Page>& pages, const std::optional<std::vector<Module>>& favorites,
                        const std::function<bool(Row)>& playerInstalled);
// The same with both players taken as installed, or not.
std::vector<Row> neededAssuming(const std::vector<Page>& pages, const std::optional<std::vector<Module>>& favorites,
                                bool playersInstalled);

// What the system says now. Status values of the calendar, reminders and location
// permissions: 0 not determined, 3 full access, anything else refused.
struct Facts {
  bool accessibilityTrusted = false;
  int calendarStatus = 0;
  int remindersStatus = 0;
  int locationStatus = 0;
};

// The state of the rows, with the last player check of this process and the stored
// answers. Used on the main thread.
class Book {
 public:
  explicit Book(platform::SettingsStore& settings) : settings_(settings) {}

  State state(Row row, const Facts& facts) const;
  std::vector<PermRow> permRows(const std::vector<Row>& rows, const Facts& facts) const;

  // Records the results of player checks and stores the answers they give.
  void storeAutomation(const std::vector<std::pair<Row, std::int32_t>>& results);
  // Records one result (a check that asked the user).
  void recordStatus(Row row, std::int32_t status) { lastStatus_[row] = status; }
  // Writes the stored answer of every recorded row: allowed true, refused false,
  // not asked removed, anything else left as it is.
  void persistAutomation();

  const std::map<Row, std::int32_t>& lastStatus() const { return lastStatus_; }

 private:
  platform::SettingsStore& settings_;
  std::map<Row, std::int32_t> lastStatus_;
};

// The rows of a quiet re-check: the player rows among the given ones whose player runs.
std::vector<Row> rowsToRecheck(const std::vector<Row>& rows, const std::function<bool(Row)>& playerRunning);

}  // namespace Permissions
}  // namespace kestrune
