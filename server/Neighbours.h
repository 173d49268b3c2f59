#pragma once
// What the server is made with: the services around it, the secret store of the paired
// iPads, the service advertiser, the app shell and the runner of the child processes the
// server starts itself. The program plugs in the real ones; tests and the test host plug
// in the same services over fake desktop backends.
#include <memory>

#include "platform/ProcessRunner.h"
#include "platform/SecretStore.h"
#include "platform/ServiceAdvertiser.h"
#include "server/Deps.h"
#include "server/ShellService.h"
#include "services/Interfaces.h"
#include "services/MenuService.h"
#include "services/PressServices.h"

namespace kestrune {

struct Neighbours {
  std::unique_ptr<LiveService> live;
  std::unique_ptr<PermissionsService> permissions;
  std::unique_ptr<MacroRunnerService> macros;
  std::shared_ptr<ActionService> actions;  // shared: system actions still running keep it alive
  std::unique_ptr<ClipboardService> clipboard;
  std::unique_ptr<QuoteService> quotes;
  std::unique_ptr<AgentUsageService> agents;
  std::unique_ptr<ReminderService> reminders;
  std::unique_ptr<platform::SecretStore> secrets;  // holds the paired iPads' tokens
  std::unique_ptr<platform::ServiceAdvertiser> advertiser;
  std::unique_ptr<ShellService> shell;
  std::shared_ptr<MenuService> menus;     // shared with the reads still running
  std::shared_ptr<PressService> presses;  // shared with the menu presses still running
  // Starts the child processes the server runs itself (the connector install); shared
  // with an install still running. Without one such an install fails at once.
  std::shared_ptr<platform::ProcessRunner> processes;
};

}  // namespace kestrune
