#pragma once
// A workspace the tests and the test host set up by hand: installed names, running
// applications, the front application; the subscribers hear of changes when told to.
#include <string>
#include <vector>

#include "platform/Workspace.h"
#include "testing/CallSink.h"

namespace kestrune::platform {

class FakeWorkspace : public Workspace {
 public:
  explicit FakeWorkspace(CallSink sink = nullptr) : sink_(std::move(sink)) {}
  std::vector<std::string> installedAppNames() const override;
  std::optional<RunningApp> frontApp() const override { return front; }
  std::vector<RunningApp> runningApps() const override { return running; }
  // Reports "Workspace.bringToFront [localized name]"; makes a running application the
  // front one (as activate does) and answers true, answers false for any other.
  bool bringToFront(const RunningApp& app) override;

  // Makes app the front application (adding it to the running list when it is new,
  // notifying `launched` then) and notifies `activated`; none clears the front.
  void activate(const std::optional<RunningApp>& app);
  // Adds a running application and notifies `launched`.
  void launch(const RunningApp& app);
  // Removes every running application with that bundle id (clearing the front when it
  // was one of them) and notifies `terminated`.
  void terminate(const std::string& bundleId);
  void wake();

  std::vector<std::string> installed;
  std::optional<RunningApp> front;
  std::vector<RunningApp> running;

 private:
  CallSink sink_;
};

}  // namespace kestrune::platform
