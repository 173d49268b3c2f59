/*
 * Turns environment variables into folder paths: homeOr resolves the single folders and falls back
 * to a path below homeFolder, while listOr splits the colon-separated lists and keeps their
 * absolute entries.
 */
#include "platform/XdgFolders.h"

#include <cstdlib>
#include <string_view>

#include <pwd.h>
#include <unistd.h>

namespace kestrune::platform {
namespace fs = std::filesystem;

namespace {

// belowHome must be relative, since joining an absolute path with / would drop the home folder.
fs::path homeOr(const char* variable, const fs::path& belowHome) {
  if (const char* v = std::getenv(variable); v && fs::path(v).is_absolute()) return v;
  return fs::path(homeFolder()) / belowHome;
}

std::vector<fs::path> listOr(const char* variable, std::string_view fallback) {
  const char* v = std::getenv(variable);
  // A set variable without a single absolute entry does not take the fallback; it gives an empty
  // list.
  std::string_view text = v && *v ? std::string_view(v) : fallback;
  std::vector<fs::path> out;
  while (true) {
    const auto colon = text.find(':');
    // For "/a::/b" the entries are "/a", "" and "/b"; the empty one is not absolute, so it is
    // dropped.
    const fs::path entry(text.substr(0, colon));
    if (entry.is_absolute()) out.push_back(entry);
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
  }
  return out;
}

}  // namespace

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return pw->pw_dir;
  return "/";
}

fs::path dataHome() { return homeOr("XDG_DATA_HOME", ".local/share"); }
fs::path configHome() { return homeOr("XDG_CONFIG_HOME", ".config"); }
fs::path cacheHome() { return homeOr("XDG_CACHE_HOME", ".cache"); }
std::vector<fs::path> dataDirs() { return listOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"); }
std::vector<fs::path> configDirs() { return listOr("XDG_CONFIG_DIRS", "/etc/xdg"); }

}  // namespace kestrune::platform
