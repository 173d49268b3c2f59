/*
 * Works out which installed application opens a type, from the texts of mimeapps.list files.
 * configFolders and currentDesktops feed mimeAppsFiles, which gives the paths in order of
 * importance; the texts of those files, in the same order, go to defaultApplication, which picks
 * its lines through mimeAppsEntries. No file is opened here and no state is kept between calls.
 */
#include "platform/linux/MimeApps.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

#include "platform/XdgFolders.h"

namespace kestrune::platform {

namespace fs = std::filesystem;

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::vector<std::string> split(std::string_view text, char by) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  // The test includes the end of the text, so a trailing separator yields a last empty piece: "a;"
  // gives "a" and "". Callers skip the empty ones.
  while (pos <= text.size()) {
    auto end = text.find(by, pos);
    if (end == std::string_view::npos) end = text.size();
    out.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

}  // namespace

std::vector<fs::path> configFolders() {
  std::vector<fs::path> out{configHome()};
  const auto dirs = configDirs();
  out.insert(out.end(), dirs.begin(), dirs.end());
  return out;
}

std::vector<std::string> currentDesktops() {
  std::vector<std::string> out;
  const char* current = std::getenv("XDG_CURRENT_DESKTOP");
  if (!current) return out;
  for (auto name : split(current, ':')) {
    // A name becomes part of a file name: nothing that leaves the folder.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") continue;
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.push_back(name);
  }
  return out;
}

std::vector<fs::path> mimeAppsFiles(const std::vector<fs::path>& folders, const std::vector<std::string>& desktops) {
  std::vector<fs::path> out;
  for (const auto& folder : folders) {
    for (const auto& desktop : desktops) out.push_back(folder / (desktop + "-mimeapps.list"));
    out.push_back(folder / "mimeapps.list");
  }
  return out;
}

std::vector<std::string> mimeAppsEntries(std::string_view text, std::string_view group, std::string_view type) {
  std::vector<std::string> out;
  bool inGroup = false;
  for (const auto& raw : split(text, '\n')) {
    auto line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any line starting with "[" ends the group before it, even a malformed one.
      inGroup = line.back() == ']' && line.substr(1, line.size() - 2) == group;
      continue;
    }
    if (!inGroup) continue;
    auto eq = line.find('=');
    if (eq == std::string_view::npos || trim(line.substr(0, eq)) != type) continue;
    // A later line for the type replaces the earlier one, even when its own list is empty.
    out.clear();
    for (const auto& item : split(trim(line.substr(eq + 1)), ';')) {
      std::string id(trim(item));
      constexpr std::string_view suffix = ".desktop";
      // This also drops the empty piece after a closing ";" and a bare ".desktop", which would
      // leave an empty id.
      if (id.size() <= suffix.size() || id.compare(id.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
      id.resize(id.size() - suffix.size());
      out.push_back(std::move(id));
    }
  }
  return out;
}

std::optional<std::string> defaultApplication(const std::vector<std::string>& texts, std::string_view type,
                                              const std::vector<std::string>& installedIds) {
  auto installed = [&installedIds](const std::string& id) {
    return std::find(installedIds.begin(), installedIds.end(), id) != installedIds.end();
  };
  for (const auto& text : texts)
    for (const auto& id : mimeAppsEntries(text, "Default Applications", type))
      if (installed(id)) return id;
  std::set<std::string> removed;
  for (const auto& text : texts) {
    for (const auto& id : mimeAppsEntries(text, "Added Associations", type))
      if (!removed.count(id) && installed(id)) return id;
    // Removals are added after the same text's additions were tried, so they bind only less
    // important files. If the first text removes "a" and the second adds "a;b", the answer is "b"
    // when it is installed.
    for (auto& id : mimeAppsEntries(text, "Removed Associations", type)) removed.insert(std::move(id));
  }
  return std::nullopt;
}

}  // namespace kestrune::platform
