#include <string>
#include <vector>

#include "actions/MacroRunner.h"
#include "actions/MacroSteps.h"
#include "selfcheck/SelfCheck.h"

using namespace kestrune::selfcheck;
using namespace kestrune::actions;
using kestrune::Action;

namespace {

Action macroStep(const char* type, const char* value, std::optional<double> wait) {
  Action a;
  a.type = type;
  a.value = value;
  a.wait = wait;
  return a;
}

bool startsWith(const std::optional<std::string>& text, const std::string& prefix) {
  return text && text->compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// The macro step loop with handlers held by the check, and the runner's busy rule.
KESTRUNE_SELFCHECK_GROUP(163, macroStepLoopChecks) {
  const std::vector<Action> steps = {
      macroStep("app", "Zoom", 1.0),   macroStep("hotkey", "cmd+s", 0.5),
      macroStep("volume", "40", {}),   macroStep("sound", "pause", {}),
      macroStep("hotkey", "ctrl+cmd+q", {}),
  };
  const auto succeed = [](const Action&) -> std::optional<std::string> { return std::nullopt; };
  const auto awake = [](double) { return true; };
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
    expectEqual(log, std::vector<std::string>{"app:Zoom", "hotkey:cmd+s", "volume:40",
                                              "sound:pause", "hotkey:ctrl+cmd+q"});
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
    expectEqual(progress, std::vector<int>{1, 2, 3, 4, 5});
  }
  {
    std::vector<std::string> log;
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
  {
    std::vector<std::string> log;
    auto outcome = runMacroSteps(
        steps,
        [&](const Action& s) -> std::optional<std::string> {
          log.push_back(s.type);
          return std::nullopt;
        },
        [](double) { return false; }, unlocked, ignore);
    expectEqual(log, std::vector<std::string>{"app"});
    check(outcome.error.has_value());
  }
  {
    auto runner = MacroRunner::create({});
    check(runner->run("a", {}));
    check(!runner->run("b", {}));
  }
}
