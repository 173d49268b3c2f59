#pragma once
// The step loop of a macro and its rules: which texts end a macro, which step numbers
// are reported, how a volume step is read and how a wait watches for lock and sleep.
// Every effect is passed in, so the loop runs the same under the real runner and fakes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Deck.h"
#include "platform/Clock.h"

namespace kestrune::actions {

// Answers true while the Mac is locked or asleep. An empty function means "never ask".
using LockCheck = std::function<bool()>;

// Runs one step (type and value only); nothing on success, else the reason it failed.
using StepRunner = std::function<std::optional<std::string>(const Action& step)>;
// Waits the seconds after a step; false when the wait was cut short (locked or asleep).
using StepWait = std::function<bool(double seconds)>;
// Told the 1-based number of each step just before it runs.
using StepProgress = std::function<void(int step)>;

struct MacroOutcome {
  int completed = 0;                 // steps done (a step whose wait was cut short counts)
  std::optional<std::string> error;  // why the macro stopped; nothing when it finished
  bool operator==(const MacroOutcome&) const = default;
};

// Plays the steps in order: before each step the lock is asked, then progress is told,
// then the step runs, then its wait (when above 0) passes. Stops at the first lock, step
// failure or cut-short wait. No check of its own may stop it.
MacroOutcome runMacroSteps(const std::vector<Action>& steps, const StepRunner& runStep, const StepWait& wait,
                           const LockCheck& isLocked, const StepProgress& progress);

// The step number of the report that ends a macro of `total` steps with `outcome`: the
// last step done (at least 1) when it stopped, total + 1 when it finished.
int finalReportStep(const MacroOutcome& outcome, int total);

// True when any step posts keys ("hotkey" or "media"), which needs the permission to send
// input events before the macro may start.
bool macroSendsKeys(const std::vector<Action>& steps);

// A "volume" step's value as a level from 0 to 100: a whole decimal number with an
// optional leading sign, digits only. Nothing for anything else or out of range.
std::optional<int> parseVolumeStep(const std::string& value);

// How long the computer must have slept during a wait for the wait to notice it.
inline constexpr double sleepNoticedSeconds = 1.0;

// Waits `seconds` in 0.1 s naps on the boot-time clock; false as soon as the lock
// question answers true or the boot-time clock ran over a second ahead of the awake
// clock (the machine slept in between).
bool waitAwake(const LockCheck& isLocked, double seconds);
bool waitAwake(const LockCheck& isLocked, double seconds, const platform::Clock& clock,
               const std::function<void(double)>& nap);

// The texts that end a macro.
inline constexpr const char* macroNeedsKeysPermissionText =
    "Allow Kestrune in System Settings › Privacy & Security › Accessibility to send keys. "
    "Nothing was run.";
std::string lockedBeforeStepText(int step);
std::string lockedAfterStepText(int step);
std::string stepFailedText(int step, const Action& action, const std::string& reason);

}  // namespace kestrune::actions
