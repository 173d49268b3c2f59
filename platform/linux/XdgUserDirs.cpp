/*
 * Finds one of the user's folders by scanning the text of user-dirs.dirs line by line and turning
 * the matching quoted value into an absolute path. userDir reads the file and hands its text and
 * the home folder to userDirFromText, which touches no file itself and so works on any string. A
 * file that can't be opened and one without a valid line end the same way, in the fallback.
 */
#include "platform/linux/XdgUserDirs.h"

#include <fstream>
#include <sstream>

namespace kestrune::platform {

std::optional<std::string> userDirFromText(std::string_view text, std::string_view name, const std::string& home) {
  const std::string wanted = "XDG_" + std::string(name) + "_DIR";
  std::optional<std::string> found;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    auto eq = line.find('=');
    if (eq == std::string_view::npos || line.substr(0, eq) != wanted) continue;
    std::string_view value = line.substr(eq + 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
      value.remove_suffix(1);
    // The size test is needed because a lone quote is both front and back, and size() - 2 would
    // then wrap around.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    // Backslash escapes the next character, as the shell would read the quoted value.
    std::string path;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      path += value[i];
    }
    if (path.rfind("$HOME", 0) == 0) {
      std::string rest = path.substr(5);
      // With home /home/u, $HOME/Music gives /home/u/Music; $HOMEX/Music is skipped, and an
      // earlier valid line still stands.
      if (!rest.empty() && rest.front() != '/') continue;
      path = home + rest;
    } else if (path.empty() || path.front() != '/') {
      continue;
    }
    // The last valid line wins, as when the file is sourced.
    found = path;
  }
  return found;
}

std::string userDir(std::string_view name) {
  const std::string home = homeFolder();
  std::ifstream in(configHome() / "user-dirs.dirs");
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    if (auto dir = userDirFromText(text.str(), name, home)) return *dir;
  }
  if (name == "DESKTOP") return home + "/Desktop";
  return home;
}

}  // namespace kestrune::platform
