/*
 * Collects running names afresh from runningApps on each call, skipping applications whose
 * localized name is absent or empty.
 */
#include "platform/Workspace.h"

#include "platform/AppNameOrder.h"

namespace kestrune::platform {

std::vector<std::string> Workspace::runningAppNames() const {
  std::vector<std::string> names;
  for (const auto& app : runningApps())
    if (app.localizedName && !app.localizedName->empty()) names.push_back(*app.localizedName);
  sortAppNames(names);
  return names;
}

}  // namespace kestrune::platform
