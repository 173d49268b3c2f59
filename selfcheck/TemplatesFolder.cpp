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

}  // namespace kestrune::selfcheck
