#pragma once
// The macro steps sheet's fixed lists (ready-made steps, waits, media keys, volume
// levels) and the pure edits of a step list, each refusing an index outside the list.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/Deck.h"
#include "model/DeckError.h"

namespace kestrune::editor {

struct StepTemplate {
  std::string title;
  Action step;
};
// The ten items of "+ Add Step", in order.
const std::vector<StepTemplate>& stepTemplates();

// Waits after a step, in seconds: 0 (stored as no wait), 0.5, 1, 2, 3, 5, 10.
const std::vector<double>& stepWaitChoices();
// "No wait", "Wait 0.5 s", "Wait 1 s", …
std::string stepWaitTitle(double seconds);
// The index of the choice equal to the wait (no wait counts as 0); 0 when none is equal.
std::size_t stepWaitIndex(const std::optional<double>& wait);

struct MediaKeyChoice {
  std::string value;
  std::string title;
  bool operator==(const MediaKeyChoice&) const = default;
};
// The eight media keys the editor offers.
const std::vector<MediaKeyChoice>& mediaKeyChoices();

// Volume levels 0, 10, … 100, titled "40%".
const std::vector<int>& volumeStepChoices();
std::string volumeStepTitle(int level);
// The index of a volume step's level; an empty, non-numeric or unlisted value selects 40.
std::size_t volumeStepIndex(const std::string& value);

// The steps of the module's macro; empty when no module has the id, it has no action or
// the action no steps.
std::vector<Action> macroStepsOf(const Layout& layout, const std::string& id);

// Step list edits. An index outside the list throws DeckError and changes nothing.
std::vector<Action> replaceStep(std::vector<Action> steps, std::size_t index, Action step);
std::vector<Action> swapSteps(std::vector<Action> steps, std::size_t a, std::size_t b);
std::vector<Action> removeStep(std::vector<Action> steps, std::size_t index);

}  // namespace kestrune::editor
