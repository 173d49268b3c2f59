#include "selfcheck/TemplatesFolder.h"

#include <system_error>

#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

namespace {

void removeQuietly(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace

const std::filesystem::path& templatesFolder() {
  static const std::filesystem::path folder = [] {
    auto path = makeTempFolder("kestrune-templates-");
    removeQuietly(path);  // only the unique name is wanted; saving creates the folder
    atEnd([path] { removeQuietly(path); });
    return path;
  }();
  return folder;
}

// The end of the run: the templates folder is removed by the clean-up registered above.
// Naming it here registers that clean-up even when no group used the folder, so a
// folder left by a template save never outlives a successful run.
KESTRUNE_SELFCHECK_GROUP(190, runEndCleanup) { (void)templatesFolder(); }

}  // namespace kestrune::selfcheck
