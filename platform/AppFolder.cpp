/*
 * Builds both data folder paths and picks one by looking at the disk on each call.
 */
#include "platform/AppFolder.h"

namespace kestrune::platform {
namespace fs = std::filesystem;

fs::path kestruneFolder() { return dataHome() / appFolderName; }
fs::path legacyFolder() { return dataHome() / legacyFolderName; }

fs::path currentAppFolder() {
  std::error_code ec;
  // With both folders present Kestrune wins; the error_code overloads return false on failure
  // instead of throwing.
  if (!fs::exists(kestruneFolder(), ec) && fs::is_directory(legacyFolder(), ec)) return legacyFolder();
  return kestruneFolder();
}

}  // namespace kestrune::platform
