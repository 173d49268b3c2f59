#include "platform/AppFolder.h"

#include <cstdlib>

namespace kestrune::platform {
namespace fs = std::filesystem;

fs::path dataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return xdg;
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : ".") / ".local" / "share";
}

fs::path kestruneFolder() { return dataHome() / appFolderName; }
fs::path legacyFolder() { return dataHome() / legacyFolderName; }

fs::path currentAppFolder() {
  std::error_code ec;
  if (!fs::exists(kestruneFolder(), ec) && fs::is_directory(legacyFolder(), ec)) return legacyFolder();
  return kestruneFolder();
}

}  // namespace kestrune::platform
