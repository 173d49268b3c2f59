#pragma once
// Plays macros on the Mac one at a time on the serial queue "kestrune.macro": the lock is
// asked on the main thread before every step and during waits, keys are never sent
// without the permission to post input, and progress reaches `onProgress` on the main
// thread. How the main thread is reached and how a step runs are passed in.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/MacroSteps.h"
#include "actions/SerialQueue.h"
#include "model/Deck.h"

namespace kestrune::actions {

struct MacroRunnerServices {
  // Runs a job on the main thread later, in the order given.
  std::function<void(std::function<void()>)> postToMain;
  // Runs a job on the main thread and waits for it.
  std::function<void(const std::function<void()>&)> runOnMain;
  // True when this program may post key events.
  std::function<bool()> mayPostKeys;
  // Carries out one step (type and value only) and waits for it.
  std::function<std::optional<std::string>(const Action& step, const LockCheck& isLocked)> runStep;
  // Waits after a step; defaults to waitAwake.
  std::function<bool(const LockCheck& isLocked, double seconds)> waitAwake;
};

// The answer of `isLocked`, asked on the main thread.
bool checkLockedOnMain(const std::function<bool()>& isLocked,
                       const std::function<void(const std::function<void()>&)>& runOnMain);

class MacroRunner : public std::enable_shared_from_this<MacroRunner> {
 public:
  using Progress =
      std::function<void(const std::string& id, int step, int total, const std::optional<std::string>& error)>;

  static std::shared_ptr<MacroRunner> create(MacroRunnerServices services);

  // Main thread only.
  std::optional<std::string> running;
  std::function<bool()> isLocked = [] { return false; };
  Progress onProgress;

  // Starts the macro `id` and returns true, or returns false and starts nothing while
  // another macro runs. Main thread.
  bool run(const std::string& id, const std::vector<Action>& steps);

  // One report of a macro, on the main thread: an ended report frees the runner.
  void report(bool ended, const std::string& id, int step, int total, const std::optional<std::string>& error);

  const std::string& queueLabel() const { return queue_.label(); }

 private:
  explicit MacroRunner(MacroRunnerServices services);
  MacroRunnerServices services_;
  SerialQueue queue_{"kestrune.macro"};
};

}  // namespace kestrune::actions
