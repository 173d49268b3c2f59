#include "app/Migration.h"

#include <cstring>
#include <system_error>

#include "live/DisplayHelpers.h"
#include "platform/Logging.h"
#include "server/PairedStore.h"

namespace fs = std::filesystem;

namespace kestrune::app {

bool moveLegacyFolder(const fs::path& oldFolder, const fs::path& newFolder) {
  std::error_code ec;
  const bool oldThere = fs::symlink_status(oldFolder, ec).type() != fs::file_type::not_found && !ec;
  ec.clear();
  const bool newThere = fs::symlink_status(newFolder, ec).type() != fs::file_type::not_found;
  if (!oldThere || newThere) return true;
  ec.clear();
  fs::rename(oldFolder, newFolder, ec);
  if (ec) {
    logWarning(lcApp(), "could not move " + oldFolder.string() + ": " + ec.message());
    return false;
  }
  return true;
}

void migrateLegacyData(const fs::path& oldFolder, const fs::path& newFolder, platform::SecretStore& secrets,
                       platform::SettingsStore& settings, const std::function<const char*(const char*)>& environment) {
  moveLegacyFolder(oldFolder, newFolder);
  const char* quiet = environment ? environment("KESTRUNE_TEST_QUIET") : nullptr;
  if (quiet && std::strcmp(quiet, "1") == 0) return;
  PairedStore(secrets, settings).migrateKeychainService();
  Displays::migrateDefaults(settings);
}

}  // namespace kestrune::app
