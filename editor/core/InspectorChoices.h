#pragma once
// What the key settings panel's menus list, without Qt, so tests can check it as plain data.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Deck.h"

namespace kestrune::editor {

// One row of a menu bound to a text setting.
struct TextChoice {
  std::string title;
  std::optional<std::string> value;
  bool operator==(const TextChoice&) const = default;
};

// Titles of the icon menu.
std::vector<std::string> iconChoiceTitles();
// The icon row to select for what is stored.
std::size_t iconChoiceIndex(const std::optional<std::string>& icon);

// Rows of the agent menu.
const std::vector<TextChoice>& agentChoiceRows();
// Titles of the menu that shows or hides seconds on a clock.
const std::vector<std::string>& secondsChoiceTitles();
// Rows of the timer's start menu.
const std::vector<TextChoice>& timerStartChoices();
// The row to select for a stored value.
std::size_t textChoiceIndex(const std::vector<TextChoice>& rows, const std::optional<std::string>& value);
// The values of the rows, as the setting operations take them.
std::vector<std::optional<std::string>> textChoiceValues(const std::vector<TextChoice>& rows);

// Rows of the second-zone menu for the stored zone.
std::vector<TextChoice> zoneChoiceRows(const std::optional<std::string>& zone);

// Title of an interval row.
std::string waterIntervalTitle(int minutes);
// The interval row to select for what is stored.
std::size_t waterIntervalIndex(const std::optional<std::int64_t>& every);

// Lengths offered without typing, in minutes.
const std::vector<int>& focusPresets();
inline constexpr int defaultFocusLength = 25;
// Title of a length row.
std::string focusLengthTitle(std::int64_t minutes);
// Titles of the length menu for the stored length.
std::vector<std::string> focusLengthTitles(const std::optional<std::int64_t>& length);
// A typed custom length, when it can be used.
std::optional<std::int64_t> parseFocusMinutes(const std::string& text);
// What to show when a typed length cannot be used.
std::string focusLengthRangeMessage();

// The pages a key may lead to: every page but its own.
std::vector<std::string> folderTargetChoices(const Layout& layout, const std::string& currentPage);

}  // namespace kestrune::editor
