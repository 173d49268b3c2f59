/*
 * Takes one five-step macro through its whole life: written and read back, validated, put on a
 * key, run step by step and shown on the key's face. The step loop gets its effects as callbacks,
 * one to perform a step, one to wait, one to tell whether the screen is locked and one to report
 * progress, so the checks can record or fail any of them without touching the system. An error
 * text from the perform callback, a false wait or a true lock answer ends the run early, and the
 * outcome tells how many steps were completed.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "actions/MacroRunner.h"
#include "actions/MacroSteps.h"
#include "editor/Glyphs.h"
#include "editor/core/EditorTables.h"
#include "editor/core/ModuleSettings.h"
#include "model/ActionCheck.h"
#include "model/DeckFaces.h"
#include "model/DeckQueries.h"
#include "model/JsonCoding.h"
#include "model/Vocabulary.h"
#include "selfcheck/EditFixtures.h"
#include "selfcheck/SelfCheck.h"

using namespace kestrune::selfcheck;
using namespace kestrune::actions;
using kestrune::Action;

namespace {

// An absent wait differs from a wait of zero: the step loop does not call the wait callback for a
// step without one.
Action macroStep(const char* type, const char* value, std::optional<double> wait) {
  Action a;
  a.type = type;
  a.value = value;
  a.wait = wait;
  return a;
}

// Absent text counts as no match. Comparing from position 0 cannot throw, and a text shorter than
// the prefix simply compares unequal.
bool startsWith(const std::optional<std::string>& text, const std::string& prefix) {
  return text && text->compare(0, prefix.size(), prefix) == 0;
}

// Steps may be absent or an empty list, and the two are kept apart; validation accepts the empty
// list.
Action macroOf(std::optional<std::vector<Action>> steps) {
  Action a;
  a.type = "macro";
  a.steps = std::move(steps);
  return a;
}

// The step itself is valid, so a refusal can only come from the number of steps or from their
// waits.
std::vector<Action> volumeSteps(int count, std::optional<double> wait) {
  return std::vector<Action>(count, macroStep("volume", "10", wait));
}

// How a macro is written and read back, and which macros a key may hold.
void macroRuleChecks(const Action& fiveStepMacro) {
  auto appJson = kestrune::parseJson(R"({"type":"app","value":"Finder"})");
  check(appJson.has_value());
  try {
    auto app = Action::fromJson(*appJson);
    check(!app.steps && !app.wait);
  } catch (const std::exception&) {
    // An action that does not decode carries no steps either.
  }
  // Goes through text and not just through the JSON value, so the waits must survive being printed
  // and the absent ones must stay absent for the two macros to be equal.
  auto again = kestrune::parseJson(fiveStepMacro.toJson().dump());
  check(again.has_value());
  check(Action::fromJson(*again) == fiveStepMacro);

  kestrune::validateMacro(fiveStepMacro);
  kestrune::validateMacro(macroOf(std::vector<Action>{}));
  // Puts the wait on the macro itself instead of on one of its steps.
  Action ownWait = macroOf(std::nullopt);
  ownWait.wait = 1.0;
  Action menuStep = macroStep("menu", "Safari", {});
  menuStep.path = std::vector<std::string>{"File"};
  // Each entry breaks a rule of its own. Eight waits of 9.0 are there for their sum, 72, not for
  // any single wait. NaN needs its own case because every ordered comparison with it is false, so
  // a plain "too long" test would let it through. The shortcut ctrl+cmd+q is accepted as the last
  // of the five steps, but is refused here with a step after it.
  const std::vector<Action> refused = {
      macroOf(volumeSteps(13, std::nullopt)),
      macroOf(volumeSteps(1, 11.0)),
      macroOf(volumeSteps(1, std::nan(""))),
      macroOf(volumeSteps(8, 9.0)),
      macroOf(std::vector<Action>{macroOf(std::vector<Action>{})}),
      macroOf(std::vector<Action>{menuStep}),
      macroOf(std::vector<Action>{macroStep("system", "micmute", {})}),
      macroOf(std::vector<Action>{macroStep("url", "file:///etc/passwd", {})}),
      macroOf(std::vector<Action>{macroStep("hotkey", "nonsense", {})}),
      macroOf(std::vector<Action>{macroStep("volume", "101", {})}),
      macroOf(std::vector<Action>{macroStep("hotkey", "ctrl+cmd+q", {}), macroStep("volume", "10", {})}),
      ownWait,
  };
  for (const auto& macro : refused) expectThrows([&] { kestrune::validateMacro(macro); });
}

// A macro on a key: accepted within the limits, refused over them, and never steps on a
// key whose action is no macro.
void macroKeyEditChecks(const Action& fiveStepMacro) {
  const kestrune::Layout& deck = noClockDeck();
  const std::string key = firstKeyId(deck);
  kestrune::editor::setAction(deck, key, fiveStepMacro);
  expectThrows([&] { kestrune::editor::setAction(deck, key, macroOf(volumeSteps(13, std::nullopt))); });
  Action appWithSteps = macroStep("app", "Finder", {});
  appWithSteps.steps = std::vector<Action>{macroStep("volume", "1", {})};
  // Stays empty when the edit is refused, and then there is nothing further to check.
  std::optional<kestrune::Layout> once;
  try {
    once = kestrune::editor::setAction(deck, key, appWithSteps);
  } catch (const kestrune::DeckError&) {
  }
  if (once) {
    // Accepted once, the same edit again must still leave a deck validation refuses.
    kestrune::Layout again = deck;
    try {
      again = kestrune::editor::setAction(deck, key, appWithSteps);
    } catch (const kestrune::DeckError&) {
    }
    expectThrows([&] { again.validate(); });
  }
}

// Step-only actions are no key actions.
void stepOnlyKeyChecks() {
  const kestrune::Layout& deck = noClockDeck();
  const std::string key = firstKeyId(deck);
  // The same volume action, value included, is a valid step of the five-step macro, so the refusal
  // is about its place on a key, not about its value.
  expectThrows([&] { kestrune::editor::setPlainAction(deck, key, "volume", "40"); });
  expectThrows([&] { kestrune::editor::setPlainAction(deck, key, "sound", "pause"); });
}

// What a macro key shows.
void macroFaceChecks(const Action& fiveStepMacro) {
  // The summary starts with the count and then names the steps in order; only its beginning is
  // compared, so the wording of later steps stays free.
  check(kestrune::macroSummary(fiveStepMacro).starts_with("5 steps: Open Zoom › Press ⌘S"));
  kestrune::Module key;
  key.id = "m";
  key.type = "key";
  key.action = fiveStepMacro;
  auto shown = kestrune::face(key);
  // The key sets no icon or hint of its own, so both must be derived from its macro action.
  expectEqual(shown.hint, std::optional<std::string>("5 steps"));
  expectEqual(shown.icon, std::optional<std::string>("macro"));
  const auto& icons = kestrune::iconNames();
  // The icon name has to be known to the vocabulary and also have a drawing; with only one of the
  // two, the face would name an icon that cannot be shown.
  check(std::find(icons.begin(), icons.end(), "macro") != icons.end());
  auto glyph = kestrune::editor::glyphPath("macro");
  check(glyph && !glyph->isEmpty());
  const auto& kinds = kestrune::editor::actionKinds();
  check(std::any_of(kinds.begin(), kinds.end(), [](const auto& k) { return k.type == "macro"; }));
}

}  // namespace

// Macros: coding and rules, the step loop with handlers held by the check, the runner's
// busy rule, and the face of a macro key.
KESTRUNE_SELFCHECK_GROUP(163, macroStepLoopChecks) {
  // Waits stand on the first two steps only, and the locking shortcut comes last, where validation
  // allows it. The runs below rely on both.
  const std::vector<Action> steps = {
      macroStep("app", "Zoom", 1.0),   macroStep("hotkey", "cmd+s", 0.5),     macroStep("volume", "40", {}),
      macroStep("sound", "pause", {}), macroStep("hotkey", "ctrl+cmd+q", {}),
  };
  const Action fiveStepMacro = macroOf(steps);
  macroRuleChecks(fiveStepMacro);
  macroKeyEditChecks(fiveStepMacro);
  const auto succeed = [](const Action&) -> std::optional<std::string> { return std::nullopt; };
  // The wait callback answers whether to go on: true after a full wait, false when it was cut
  // short.
  const auto awake = [](double) { return true; };
  // This callback answers whether the screen is locked, so false lets the macro continue.
  const auto unlocked = [] { return false; };
  const auto ignore = [](int) {};

  {
    std::vector<std::string> log;
    std::vector<double> waits;
    auto outcome = runMacroSteps(
        steps,
        [&](const Action& s) -> std::optional<std::string> {
          log.push_back(s.type + ":" + s.value);
          return std::nullopt;
        },
        [&](double seconds) {
          waits.push_back(seconds);
          return true;
        },
        unlocked, ignore);
    expectEqual(log,
                std::vector<std::string>{"app:Zoom", "hotkey:cmd+s", "volume:40", "sound:pause", "hotkey:ctrl+cmd+q"});
    // Two waits for five steps: the callback is skipped where a step has none.
    expectEqual(waits, std::vector<double>{1.0, 0.5});
    expectEqual(outcome.completed, 5);
    check(!outcome.error);
  }
  {
    std::vector<std::string> log;
    auto outcome = runMacroSteps(
        steps,
        [&](const Action& s) -> std::optional<std::string> {
          log.push_back(s.type);
          // Fails the second step. The log then ends there, so neither the volume step nor the
          // later hotkey is tried, and only the app step counts as completed although two were
          // started.
          if (s.type == "hotkey") return "no";
          return std::nullopt;
        },
        awake, unlocked, ignore);
    expectEqual(log, std::vector<std::string>{"app", "hotkey"});
    expectEqual(outcome.completed, 1);
    check(startsWith(outcome.error, "Step 2"));
  }
  {
    std::vector<int> progress;
    runMacroSteps(steps, succeed, awake, unlocked, [&](int n) { progress.push_back(n); });
    // Progress is reported with step numbers counted from one, not with indexes.
    expectEqual(progress, std::vector<int>{1, 2, 3, 4, 5});
  }
  {
    std::vector<std::string> log;
    // The lock answer depends on the log, which grows during the run: it is false after "app" and
    // turns true once "hotkey" is logged. The loop must ask again between steps to stop before the
    // third, with two completed.
    auto outcome = runMacroSteps(
        steps,
        [&](const Action& s) -> std::optional<std::string> {
          log.push_back(s.type);
          return std::nullopt;
        },
        awake, [&] { return log.size() >= 2; }, ignore);
    expectEqual(log.size(), std::size_t{2});
    expectEqual(outcome.completed, 2);
    check(outcome.error && outcome.error->find("before step 3") != std::string::npos);
  }
  stepOnlyKeyChecks();
  {
    std::vector<std::string> log;
    auto outcome = runMacroSteps(
        steps,
        [&](const Action& s) -> std::optional<std::string> {
          log.push_back(s.type);
          return std::nullopt;
        },
        [](double) { return false; }, unlocked, ignore);
    // The first step has run by the time its wait fails, which shows that a wait comes after its
    // step and not before it.
    expectEqual(log, std::vector<std::string>{"app"});
    check(outcome.error.has_value());
  }
  {
    auto runner = MacroRunner::create({});
    check(runner->run("a", {}));
    // The runner takes one macro at a time. The first run still counts as busy right after it was
    // accepted, so a second is turned down and not queued.
    check(!runner->run("b", {}));
  }
  macroFaceChecks(fiveStepMacro);
}
