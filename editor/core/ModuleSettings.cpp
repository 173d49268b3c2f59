/*
 * Each setter builds a small change to one Module and hands it to updateModule, which alone copies
 * the deck, checks the action and validates the result. Picks from a choice list go through
 * entryAt first, so a bad index fails before the module is looked up. setTitle, setHint, setEvery
 * and setFocusLength store an empty text or a default number as an absent optional, leaving one
 * stored form for it. Setters that write an action replace it whole, so no path or steps of the
 * old one linger.
 */
#include "editor/core/ModuleSettings.h"

#include "editor/core/InspectorChoices.h"
#include "editor/core/ModuleEdits.h"
#include "model/ActionCheck.h"
#include "model/DeckQueries.h"
#include "model/Trim.h"
#include "model/Vocabulary.h"

namespace kestrune::editor {

namespace {

// Callers pass the index of a row of the list they built; anything else is refused
// rather than read out of bounds.
template <class T>
const T& entryAt(const std::vector<T>& list, std::size_t index) {
  if (index >= list.size()) throw DeckError("That choice is not on the list.");
  return list[index];
}

std::optional<std::string> nonEmpty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

Action plainAction(const std::string& type, const std::string& value) {
  return Action{type, value, std::nullopt, std::nullopt, std::nullopt};
}

// With a default of 25, the value 25 comes back as none and 45 comes back as 45.
std::optional<std::int64_t> unlessDefault(std::int64_t value, std::int64_t defaultValue) {
  if (value == defaultValue) return std::nullopt;
  return value;
}

}  // namespace

// `change` runs before this returns, so the setters below can capture their parameters by
// reference. `before` refers into the untouched input, which keeps the old action at hand for the
// comparison after the change.
Layout updateModule(const Layout& layout, const std::string& id, const std::function<void(Module&)>& change) {
  auto at = locateModule(layout, id);
  const Module& before = layout.pages[at.page].modules[at.module];
  Module changed = before;
  change(changed);
  // The state is derived from the action, so it has to be set again whenever the action differs;
  // otherwise the key would keep the state of its old action. A change of title or icon alone
  // skips both the check and the new state.
  if (changed.type == "key" && changed.action != before.action) {
    validateAction(changed.action);
    changed.state = actionStateKey(changed.action);
  }
  Layout result = layout;
  result.pages[at.page].modules[at.module] = std::move(changed);
  result.validate();
  return result;
}

Layout setTitle(const Layout& layout, const std::string& id, const std::string& title) {
  return updateModule(layout, id, [&](Module& m) { m.title = nonEmpty(title); });
}

Layout setHint(const Layout& layout, const std::string& id, const std::string& hint) {
  return updateModule(layout, id, [&](Module& m) { m.hint = nonEmpty(hint); });
}

Layout setIcon(const Layout& layout, const std::string& id, std::size_t index) {
  std::optional<std::string> icon;
  // Row 0 is the "no icon" row, so row 1 maps to entry 0 of the names. The guard also keeps index
  // - 1 from wrapping around to a huge unsigned number at 0.
  if (index > 0) icon = entryAt(iconNames(), index - 1);
  return updateModule(layout, id, [&](Module& m) { m.icon = icon; });
}

Layout setSeconds(const Layout& layout, const std::string& id, std::size_t index) {
  return updateModule(layout, id, [&](Module& m) {
    // Off is stored as absent, not as false.
    if (index == 1)
      m.seconds = true;
    else
      m.seconds.reset();
  });
}

Layout setEvery(const Layout& layout, const std::string& id, std::size_t index) {
  const int minutes = entryAt(waterIntervals(), index);
  return updateModule(layout, id, [&](Module& m) { m.every = unlessDefault(minutes, defaultWaterInterval); });
}

Layout setFocusPreset(const Layout& layout, const std::string& id, std::size_t index) {
  return setFocusLength(layout, id, entryAt(focusPresets(), index));
}

// Also the way in for a free number of minutes: no range is checked here, so any limit has to come
// from the validation in updateModule.
Layout setFocusLength(const Layout& layout, const std::string& id, std::int64_t minutes) {
  return updateModule(layout, id, [&](Module& m) { m.length = unlessDefault(minutes, defaultFocusLength); });
}

Layout setAgent(const Layout& layout, const std::string& id, std::size_t index,
                const std::vector<std::optional<std::string>>& agents) {
  // A row may hold no agent; choosing it clears the setting, since the optional is assigned as it
  // is.
  const auto& agent = entryAt(agents, index);
  return updateModule(layout, id, [&](Module& m) { m.agent = agent; });
}

Layout setStart(const Layout& layout, const std::string& id, std::size_t index,
                const std::vector<std::optional<std::string>>& starts) {
  const auto& start = entryAt(starts, index);
  return updateModule(layout, id, [&](Module& m) { m.start = start; });
}

Layout setZone(const Layout& layout, const std::string& id, std::size_t index,
               const std::vector<std::pair<std::optional<std::string>, std::string>>& zones) {
  const auto& zone = entryAt(zones, index).first;
  return updateModule(layout, id, [&](Module& m) { m.zone = zone; });
}

Layout setFolderPage(const Layout& layout, const std::string& id, std::size_t index,
                     const std::vector<std::string>& pageNames) {
  // The folder refers to its page by name, not by index, so reordering pages does not break it,
  // while a rename has to rewrite it.
  const auto& page = entryAt(pageNames, index);
  return updateModule(layout, id, [&](Module& m) { m.page = page; });
}

Layout setAction(const Layout& layout, const std::string& id, const std::optional<Action>& action) {
  return updateModule(layout, id, [&](Module& m) { m.action = action; });
}

Layout setPlainAction(const Layout& layout, const std::string& id, const std::string& type, const std::string& value) {
  return updateModule(layout, id, [&](Module& m) {
    // For another type the change does nothing, but the deck is still copied and validated.
    if (m.type == "key") m.action = plainAction(type, value);
  });
}

void applySystemChoice(Module& module, const std::string& label, const std::string& value,
                       const std::optional<std::string>& previousLabel) {
  module.action = plainAction("system", value);
  // A title the user typed is kept; only one that came from a choice is replaced. With previous
  // label "Mute" and new label "Play", the title "Mute" becomes "Play" while "Studio" stays.
  // Without a previous label, only a missing title or "Mic" is replaced.
  if (!module.title || (previousLabel && *module.title == *previousLabel) || *module.title == "Mic")
    module.title = label;
}

Layout setSystemAction(const Layout& layout, const std::string& id, const std::string& label, const std::string& value,
                       const std::optional<std::string>& previousLabel) {
  return updateModule(layout, id, [&](Module& m) { applySystemChoice(m, label, value, previousLabel); });
}

Layout setHotkey(const Layout& layout, const std::string& id, const std::string& keys,
                 const std::optional<std::string>& title) {
  return updateModule(layout, id, [&](Module& m) {
    m.action = plainAction("hotkey", keys);
    if (title && (!m.title || *m.title == "Shortcut")) m.title = title;
  });
}

Layout setTypedHotkey(const Layout& layout, const std::string& id, const std::string& typed) {
  // " cmd+k " is stored as "cmd+k". The title stays, and on a key whose action changes the text is
  // checked by validateAction.
  return updateModule(layout, id, [&](Module& m) { m.action = plainAction("hotkey", trimWhitespace(typed)); });
}

Layout setMacroSteps(const Layout& layout, const std::string& id, const std::vector<Action>& steps) {
  return updateModule(layout, id, [&](Module& m) {
    // The steps replace the previous list as a whole; a macro carries everything in them, so its
    // value is empty.
    m.action = Action{"macro", "", std::nullopt, steps, std::nullopt};
  });
}

Layout configureKey(const Layout& layout, const std::string& id, const Action& action, const std::string& title,
                    const std::optional<std::string>& hint) {
  // Going through updateModule once means the deck is validated with the new action and title
  // together, never with just one of them in place.
  return updateModule(layout, id, [&](Module& m) {
    m.action = action;
    m.title = title;
    if (hint) m.hint = hint;
  });
}

}  // namespace kestrune::editor
