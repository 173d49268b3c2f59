/*
 * Holds the choices of the macro editor and the edits on a list of steps. macroStepsOf copies the
 * steps out of a layout, and replaceStep, swapSteps and removeStep each take a list by value and
 * return the changed one. Nothing here writes back to the layout; the caller has to store the
 * result. The index functions map a stored wait or volume to a menu row and depend on the order of
 * their lists.
 */
#include "editor/core/MacroStepTables.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "editor/core/EditorTables.h"
#include "model/DeckQueries.h"

namespace kestrune::editor {

namespace {

const char* const noSuchStep = "That step is no longer in the macro.";

// An empty wait means the step stores none, as opposed to a stored number of seconds.
Action step(const char* type, const char* value, std::optional<double> wait) {
  return Action{type, value, std::nullopt, std::nullopt, wait};
}

void requireIndex(const std::vector<Action>& steps, std::size_t index) {
  if (index >= steps.size()) throw DeckError(noSuchStep);
}

}  // namespace

const std::vector<StepTemplate>& stepTemplates() {
  // The types "sound" and "volume" are used for steps but are not among the kinds in EditorTables,
  // so defaultAction has no branch for them.
  static const std::vector<StepTemplate> templates{
      {"Open App", step("app", "Finder", 1)},
      {"Open Website", step("url", defaultWebAddress, 0.5)},
      {"Press Keys", step("hotkey", "cmd+s", 0.5)},
      {"Run a Shortcut", step("shortcut", "My Shortcut", 0.5)},
      {"Pause Music", step("sound", "pause", 0.5)},
      {"Mute Sound", step("sound", "mute", 0.5)},
      {"Unmute Sound", step("sound", "unmute", 0.5)},
      {"Set Volume", step("volume", "40", 0.5)},
      {"Play / Pause, Next, Previous…", step("media", "playpause", 0.5)},
      {"Lock Screen (last step)", step("hotkey", "ctrl+cmd+q", std::nullopt)},
  };
  return templates;
}

const std::vector<double>& stepWaitChoices() {
  // 0 must stay first: stepWaitIndex returns row 0 for a missing wait as well as for one not
  // listed.
  static const std::vector<double> waits{0, 0.5, 1, 2, 3, 5, 10};
  return waits;
}

std::string stepWaitTitle(double seconds) {
  if (seconds == 0) return "No wait";
  char number[32];
  // %g drops trailing zeros, and its six significant digits fit the buffer with room to spare.
  std::snprintf(number, sizeof number, "%g", seconds);  // 1 → "1", 0.5 → "0.5"
  return std::string("Wait ") + number + " s";
}

std::size_t stepWaitIndex(const std::optional<double>& wait) {
  const auto& waits = stepWaitChoices();
  auto it = std::find(waits.begin(), waits.end(), wait.value_or(0));
  return it != waits.end() ? static_cast<std::size_t>(it - waits.begin()) : 0;
}

const std::vector<MediaKeyChoice>& mediaKeyChoices() {
  // The values are the same strings that the media items of functionRowKeys use.
  static const std::vector<MediaKeyChoice> keys{
      {"playpause", "Play / Pause"},
      {"previous", "Previous"},
      {"next", "Next"},
      {"mute", "Mute"},
      {"volumeup", "Volume up"},
      {"volumedown", "Volume down"},
      {"brightnessdown", "Brightness down"},
      {"brightnessup", "Brightness up"},
  };
  return keys;
}

const std::vector<int>& volumeStepChoices() {
  static const std::vector<int> levels{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  return levels;
}

std::string volumeStepTitle(int level) { return std::to_string(level) + "%"; }

std::size_t volumeStepIndex(const std::string& value) {
  int level = 40;
  int parsed = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  // The number must fill the whole text. "70" gives level 70 and row 7, while "70%" stops at the
  // sign and leaves the level at 40.
  if (ec == std::errc() && end == value.data() + value.size() && !value.empty()) level = parsed;
  const auto& levels = volumeStepChoices();
  auto it = std::find(levels.begin(), levels.end(), level);
  // A number outside the list, such as 75, ends up at 40, which is row 4. This second search
  // relies on 40 being listed; without it the result would be one past the last row.
  if (it == levels.end()) it = std::find(levels.begin(), levels.end(), 40);
  return static_cast<std::size_t>(it - levels.begin());
}

std::vector<Action> macroStepsOf(const Layout& layout, const std::string& id) {
  auto module = findModule(id, layout.pages);
  // The order of the tests matters: each one makes the next dereference valid.
  if (!module || !module->action || !module->action->steps) return {};
  return *module->action->steps;
}

std::vector<Action> replaceStep(std::vector<Action> steps, std::size_t index, Action step) {
  requireIndex(steps, index);
  steps[index] = std::move(step);
  return steps;
}

std::vector<Action> swapSteps(std::vector<Action> steps, std::size_t a, std::size_t b) {
  // Both indexes are checked before anything is swapped. The list is the function's own copy, so a
  // throw leaves the caller's steps intact.
  requireIndex(steps, a);
  requireIndex(steps, b);
  std::swap(steps[a], steps[b]);
  return steps;
}

std::vector<Action> removeStep(std::vector<Action> steps, std::size_t index) {
  requireIndex(steps, index);
  // Later steps move down by one, so indexes the caller kept beyond this one no longer fit.
  steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(index));
  return steps;
}

}  // namespace kestrune::editor
