/*
 * Turns stored key and widget settings into menu rows, and stored values back into the row to
 * select. The titles and index functions come in pairs that must agree on row order, since a menu
 * row is known by its position alone. Row 0 doubles as the fallback for a value that is not
 * listed, and in the text menus it also stands for "nothing stored". Typed focus lengths take a
 * separate path through parseFocusMinutes, which checks them against the same limits that the
 * message quotes.
 */
#include "editor/core/InspectorChoices.h"

#include <algorithm>
#include <charconv>

#include "model/DisplayTexts.h"
#include "model/TextRules.h"
#include "model/Trim.h"
#include "model/Vocabulary.h"

namespace kestrune::editor {

std::vector<std::string> iconChoiceTitles() {
  // "Automatic" takes row 0, which shifts each icon name down by one; iconChoiceIndex adds the
  // same 1.
  std::vector<std::string> titles{"Automatic"};
  const auto& names = iconNames();
  titles.insert(titles.end(), names.begin(), names.end());
  return titles;
}

std::size_t iconChoiceIndex(const std::optional<std::string>& icon) {
  if (!icon) return 0;
  const auto& names = iconNames();
  auto it = std::find(names.begin(), names.end(), *icon);
  // The second icon name is at offset 1 and gives row 2. A stored name that is not in the list
  // selects "Automatic".
  return it != names.end() ? 1 + static_cast<std::size_t>(it - names.begin()) : 0;
}

const std::vector<TextChoice>& agentChoiceRows() {
  // The lambda runs once, when the static is first initialised, so the agent list is read a single
  // time.
  static const std::vector<TextChoice> rows = [] {
    std::vector<TextChoice> r{{"All agents", std::nullopt}};
    for (const auto& agent : agentChoices()) r.push_back({agent.name, agent.id});
    return r;
  }();
  return rows;
}

const std::vector<std::string>& secondsChoiceTitles() {
  static const std::vector<std::string> titles{"Hide", "Show"};
  return titles;
}

const std::vector<TextChoice>& timerStartChoices() {
  static const std::vector<TextChoice> rows{
      {"Ask me", std::nullopt}, {"Open Focus Mode", "focus"}, {"Stay on the deck", "deck"}};
  return rows;
}

std::size_t textChoiceIndex(const std::vector<TextChoice>& rows, const std::optional<std::string>& value) {
  // Two empty optionals compare equal, so an unset value finds the row without a value. If rows
  // share a value, the first one is selected.
  auto it = std::find_if(rows.begin(), rows.end(), [&](const TextChoice& r) { return r.value == value; });
  return it != rows.end() ? static_cast<std::size_t>(it - rows.begin()) : 0;
}

// Keeps the row order, so a menu index picks the matching value.
std::vector<std::optional<std::string>> textChoiceValues(const std::vector<TextChoice>& rows) {
  std::vector<std::optional<std::string>> values;
  for (const auto& r : rows) values.push_back(r.value);
  return values;
}

std::vector<TextChoice> zoneChoiceRows(const std::optional<std::string>& zone) {
  std::vector<TextChoice> rows{{"None", std::nullopt}};
  for (const auto& z : zoneChoices()) rows.push_back({z.city, z.id});
  // Row 0 has no value, so index 0 for a zone that is set can only mean "not found". The zone then
  // gets a row of its own at the end, which lets the menu show it.
  if (zone && textChoiceIndex(rows, zone) == 0) rows.push_back({zoneCity(*zone), zone});
  return rows;
}

std::string waterIntervalTitle(int minutes) {
  if (minutes == 90) return "1.5 h";
  if (minutes % 60 == 0) return std::to_string(minutes / 60) + " h";
  return std::to_string(minutes) + " min";
}

std::size_t waterIntervalIndex(const std::optional<std::int64_t>& every) {
  const auto& intervals = waterIntervals();
  auto it = std::find(intervals.begin(), intervals.end(), every.value_or(defaultWaterInterval));
  return it != intervals.end() ? static_cast<std::size_t>(it - intervals.begin()) : 0;
}

const std::vector<int>& focusPresets() {
  static const std::vector<int> presets{15, 25, 45, 60, 90};
  return presets;
}

std::string focusLengthTitle(std::int64_t minutes) { return std::to_string(minutes) + " min"; }

std::vector<std::string> focusLengthTitles(const std::optional<std::int64_t>& length) {
  std::vector<std::string> titles;
  const auto& presets = focusPresets();
  for (int p : presets) titles.push_back(focusLengthTitle(p));
  const std::int64_t current = length.value_or(defaultFocusLength);
  // A stored 50 adds "50 min" after the five presets, making seven rows with "Custom…"; 25, or
  // nothing stored, leaves six. "Custom…" stays last either way.
  if (std::find(presets.begin(), presets.end(), current) == presets.end()) titles.push_back(focusLengthTitle(current));
  titles.push_back("Custom…");
  return titles;
}

std::optional<std::int64_t> parseFocusMinutes(const std::string& text) {
  std::string trimmed = trimWhitespace(text);
  // These pointers reach into trimmed, which must therefore stay alive and unchanged until parsing
  // ends.
  const char* begin = trimmed.data();
  const char* end = begin + trimmed.size();
  // A leading '+' is accepted as people type it; from_chars would refuse it.
  if (begin != end && *begin == '+') ++begin;
  std::int64_t minutes = 0;
  auto [stop, ec] = std::from_chars(begin, end, minutes);
  // The whole text has to be the number: "30" passes, while "30 min" stops early at the space.
  // Empty text, a lone "+" and a number too big for 64 bits are refused as well.
  if (begin == end || ec != std::errc() || stop != end) return std::nullopt;
  if (minutes < timerLengthMin || minutes > timerLengthMax) return std::nullopt;
  return minutes;
}

std::string focusLengthRangeMessage() {
  return "Focus length must be a whole number of minutes from " + std::to_string(timerLengthMin) + " to " +
         std::to_string(timerLengthMax) + ".";
}

std::vector<std::string> folderTargetChoices(const Layout& layout, const std::string& currentPage) {
  std::vector<std::string> names;
  // Keeps the layout's page order; a deck with a single page gives an empty list.
  for (const auto& p : layout.pages)
    if (p.name != currentPage) names.push_back(p.name);
  return names;
}

}  // namespace kestrune::editor
