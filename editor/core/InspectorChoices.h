#pragma once
// Pop-up contents for the inspector, kept free of Qt so they can be tested as data.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Deck.h"

namespace kestrune::editor {

// A row of a pop-up that stores a text setting; no value removes the setting.
struct TextChoice {
  std::string title;
  std::optional<std::string> value;
  bool operator==(const TextChoice&) const = default;
};

// Titles of the icon pop-up: its first row lets the key pick its own icon.
std::vector<std::string> iconChoiceTitles();
// The pop-up row that shows a stored icon; a missing or unknown icon shows as the first
// row.
std::size_t iconChoiceIndex(const std::optional<std::string>& icon);

// The agent pop-up's rows; its first row stores nothing, which means every agent.
const std::vector<TextChoice>& agentChoiceRows();
// Titles of the clock's seconds pop-up.
const std::vector<std::string>& secondsChoiceTitles();
// The timer's start pop-up; its first row stores nothing, so the choice is made each time.
const std::vector<TextChoice>& timerStartChoices();
// Index of the row that holds the setting's value, else the first row.
std::size_t textChoiceIndex(const std::vector<TextChoice>& rows, const std::optional<std::string>& value);
// The values of the rows, as the setting operations take them.
std::vector<std::optional<std::string>> textChoiceValues(const std::vector<TextChoice>& rows);

// Second time zones; a zone stored by hand stays listed so it is not lost on display.
std::vector<TextChoice> zoneChoiceRows(const std::optional<std::string>& zone);

// An interval's pop-up title: minutes below an hour, hours from there on.
std::string waterIntervalTitle(int minutes);
// The row of the interval (60 when absent); 0 when it is none of the offered ones.
std::size_t waterIntervalIndex(const std::optional<std::int64_t>& every);

// Minutes listed in the focus timer's length pop-up, shortest first.
const std::vector<int>& focusPresets();
inline constexpr int defaultFocusLength = 25;
// "25 min".
std::string focusLengthTitle(std::int64_t minutes);
// Presets plus a stored length that is none of them, so the pop-up can select it.
std::vector<std::string> focusLengthTitles(const std::optional<std::int64_t>& length);
// Typed custom length; nothing when unusable, and the caller shows the message below.
std::optional<std::int64_t> parseFocusMinutes(const std::string& text);
// "Focus length must be a whole number of minutes from 1 to 180."
std::string focusLengthRangeMessage();

// Folder targets, without the key's own page (a folder to itself would be a no-op).
std::vector<std::string> folderTargetChoices(const Layout& layout, const std::string& currentPage);

}  // namespace kestrune::editor
