/*
 * Works out which permission rows a deck needs and what state each row is in. The needed rows come
 * from the modules, partly through LiveNeeds; Book then combines the system's facts, the player
 * checks of this process and the stored answers into a state per row. The raw value of a row ties
 * these together, as it names the row in the records sent and in the settings keys of the players.
 */
#include "live/Permissions.h"

#include <algorithm>

#include "live/LiveNeeds.h"
#include "model/Vocabulary.h"
#include "platform/SettingsStore.h"

namespace kestrune::Permissions {

// Built once on the first call and kept, so the reference stays valid. A new row must be added
// here too, or rowFromRaw will not find it.
const std::vector<Row>& allRows() {
  static const std::vector<Row> rows{Row::accessibility, Row::calendar, Row::reminders,
                                     Row::location,      Row::music,    Row::spotify};
  return rows;
}

// automationKey builds settings keys from these words, so changing the word of a player row would
// leave its stored answer unread.
std::string rawValue(Row row) {
  switch (row) {
    case Row::accessibility:
      return "accessibility";
    case Row::calendar:
      return "calendar";
    case Row::reminders:
      return "reminders";
    case Row::location:
      return "location";
    case Row::music:
      return "music";
    case Row::spotify:
      return "spotify";
  }
  return {};
}

std::string title(Row row) {
  switch (row) {
    case Row::accessibility:
      return "Keys";
    case Row::calendar:
      return "Calendar";
    case Row::reminders:
      return "Reminders";
    case Row::location:
      return "Location";
    case Row::music:
      return "Music";
    case Row::spotify:
      return "Spotify";
  }
  return {};
}

// Searching through rawValue keeps both directions in agreement without a second table.
std::optional<Row> rowFromRaw(std::string_view raw) {
  for (Row row : allRows())
    if (rawValue(row) == raw) return row;
  return std::nullopt;
}

// Having a value here also serves as the test for a player row in rowsToRecheck.
std::optional<std::string> playerApp(Row row) {
  if (row == Row::music) return "Music";
  if (row == Row::spotify) return "Spotify";
  return std::nullopt;
}

std::string automationKey(Row row) { return "automation." + rawValue(row); }

// The module's type is tested first because it can call for the permission without an action.
bool needsAccessibility(const Module& m) {
  if (m.type == "shortcuts") return true;
  if (badgeApps().count(m.type)) return true;
  if (!m.action) return false;
  const auto& type = m.action->type;
  if (type == "hotkey" || type == "media" || type == "menu") return true;
  if (m.action->steps)
    for (const auto& step : *m.action->steps)
      if (step.type == "hotkey" || step.type == "media") return true;
  return false;
}

// The pushes follow the order of allRows. Favorites count only towards the key permission, since
// LiveNeeds is given the pages alone. A deck with weather and now playing, and only Spotify
// installed, gives location and spotify.
std::vector<Row> needed(const std::vector<Page>& pages, const std::optional<std::vector<Module>>& favorites,
                        const std::function<bool(Row)>& playerInstalled) {
  std::vector<Row> rows;
  bool keys = false;
  for (const auto& page : pages)
    for (const auto& m : page.modules)
      if (!keys && needsAccessibility(m)) keys = true;
  if (!keys && favorites)
    for (const auto& m : *favorites)
      if (!keys && needsAccessibility(m)) keys = true;
  if (keys) rows.push_back(Row::accessibility);
  LiveNeeds needs(pages);
  if (needs.calendar) rows.push_back(Row::calendar);
  if (needs.todos) rows.push_back(Row::reminders);
  if (needs.weather) rows.push_back(Row::location);
  // An empty playerInstalled counts as no player installed; calling it would throw.
  if (needs.nowPlaying)
    for (Row player : {Row::music, Row::spotify})
      if (playerInstalled && playerInstalled(player)) rows.push_back(player);
  return rows;
}

std::vector<Row> neededAssuming(const std::vector<Page>& pages, const std::optional<std::vector<Module>>& favorites,
                                bool playersInstalled) {
  return needed(pages, favorites, [playersInstalled](Row) { return playersInstalled; });
}

namespace {
State fromStatus(int status) {
  // Any value but 3 and 0 ends as denied, including ones not known here.
  if (status == 3) return State::granted;
  if (status == 0) return State::notAsked;
  return State::denied;
}
}  // namespace

State Book::state(Row row, const Facts& facts) const {
  switch (row) {
    case Row::accessibility:
      if (facts.accessibilityTrusted) return State::granted;
      // The facts cannot tell a refusal from a question never put, so the stored flag decides:
      // absent or false means not asked.
      return settings_.flag(askedAccessibilityKey) == true ? State::denied : State::notAsked;
    case Row::calendar:
      return fromStatus(facts.calendarStatus);
    case Row::reminders:
      return fromStatus(facts.remindersStatus);
    case Row::location:
      return fromStatus(facts.locationStatus);
    case Row::music:
    case Row::spotify: {
      // Only a clear yes or no from this process overrides the stored answer. Other results, such
      // as automationNoProcess, fall through to it, so a player that is not running keeps its last
      // known state.
      if (auto it = lastStatus_.find(row); it != lastStatus_.end()) {
        if (it->second == automationAllowed) return State::granted;
        if (it->second == automationRefused) return State::denied;
      }
      auto stored = settings_.flag(automationKey(row));
      if (!stored) return State::notAsked;
      return *stored ? State::granted : State::denied;
    }
  }
  return State::notAsked;
}

std::vector<PermRow> Book::permRows(const std::vector<Row>& rows, const Facts& facts) const {
  std::vector<PermRow> out;
  out.reserve(rows.size());
  // The record holds a single yes or no: not asked and denied are both sent as false.
  for (Row row : rows) out.push_back(PermRow{rawValue(row), title(row), state(row, facts) == State::granted});
  return out;
}

void Book::storeAutomation(const std::vector<std::pair<Row, std::int32_t>>& results) {
  for (const auto& [row, status] : results) {
    lastStatus_[row] = status;
    // Storing after each result matters when a row comes twice: allowed followed by
    // automationNoProcess leaves the stored answer true, although lastStatus_ ends with the
    // second.
    persistAutomation();
  }
}

void Book::persistAutomation() {
  // Goes through every recorded row, so results noted earlier by recordStatus are stored here as
  // well.
  for (const auto& [row, status] : lastStatus_) {
    std::string key = automationKey(row);
    if (status == automationAllowed)
      settings_.set(key, true);
    else if (status == automationRefused)
      settings_.set(key, false);
    else if (status == automationNotAsked)
      settings_.remove(key);
  }
}

// An empty playerRunning gives an empty list, and the order of the given rows is kept.
std::vector<Row> rowsToRecheck(const std::vector<Row>& rows, const std::function<bool(Row)>& playerRunning) {
  std::vector<Row> out;
  for (Row row : rows)
    if (playerApp(row) && playerRunning && playerRunning(row)) out.push_back(row);
  return out;
}

}  // namespace kestrune::Permissions
