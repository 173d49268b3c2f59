#pragma once
// The folders of the XDG base-folder rules, read from the environment on every call. A
// variable counts only when it holds an absolute path: one that is unset, empty or
// relative is passed over for the default. The list variables keep their absolute
// entries in the order written; an unset or empty list gives the default list.
#include <filesystem>
#include <string>
#include <vector>

namespace kestrune::platform {

// $HOME when it is absolute, else the password database's home folder, else "/".
std::string homeFolder();

// $XDG_DATA_HOME, default ~/.local/share.
std::filesystem::path dataHome();
// $XDG_CONFIG_HOME, default ~/.config.
std::filesystem::path configHome();
// $XDG_CACHE_HOME, default ~/.cache.
std::filesystem::path cacheHome();
// $XDG_DATA_DIRS, default /usr/local/share then /usr/share.
std::vector<std::filesystem::path> dataDirs();
// $XDG_CONFIG_DIRS, default /etc/xdg.
std::vector<std::filesystem::path> configDirs();

}  // namespace kestrune::platform
