#pragma once
// A workspace the tests and the test host set up by hand: installed names, running
// applications, the front application; the callbacks fire when told to.
#include <string>
#include <vector>

#include "platform/Workspace.h"

namespace kestrune::platform {

class FakeWorkspace : public Workspace {
 public:
  std::vector<std::string> installedAppNames() const override;
  std::optional<RunningApp> frontApp() const override { return front; }
  std::vector<RunningApp> runningApps() const override { return running; }
  // Records the name; fails with launchError when that is set, or when the name is not
  // among the installed names.
  std::optional<std::string> launchApp(const std::string& name) override;

  // Makes app the front application (adding it to the running list when it is new,
  // firing onLaunch then) and fires onActivate; none clears the front.
  void activate(const std::optional<RunningApp>& app);
  // Adds a running application and fires onLaunch.
  void launch(const RunningApp& app);
  // Removes every running application with that bundle id (clearing the front when it
  // was one of them) and fires onTerminate.
  void terminate(const std::string& bundleId);
  void wake();

  std::vector<std::string> installed;
  std::optional<RunningApp> front;
  std::vector<RunningApp> running;
  std::vector<std::string> launched;
  std::optional<std::string> launchError;
};

}  // namespace kestrune::platform
