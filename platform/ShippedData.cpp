#include "platform/ShippedData.h"

#include <system_error>

namespace kestrune::platform {
namespace fs = std::filesystem;

std::optional<fs::path> shippedDataFolder(const fs::path& executable) {
  if (executable.empty()) return std::nullopt;
  const auto folder = executable.parent_path();
  std::error_code ec;
  for (const auto& candidate : {folder / ".." / "share" / "kestrune", folder / "share" / "kestrune"})
    if (fs::is_directory(candidate, ec)) return candidate.lexically_normal();
  return std::nullopt;
}

std::optional<fs::path> shippedDataFolder() {
  // The link names the program itself, with any symbolic links on the way resolved.
  std::error_code ec;
  auto self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return shippedDataFolder(self);
}

}  // namespace kestrune::platform
