#pragma once
// The user's well-known folders as xdg-user-dir reports them: the lines
// XDG_<NAME>_DIR="$HOME/…" of $XDG_CONFIG_HOME/user-dirs.dirs (default
// ~/.config/user-dirs.dirs), read here directly rather than by running the tool.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/XdgFolders.h"

namespace kestrune::platform {

// The value of XDG_<name>_DIR in the text of a user-dirs.dirs file, with a leading
// "$HOME" replaced by `home`; nothing when the line is absent or malformed (only an
// absolute path or one below "$HOME/" counts, as xdg-user-dirs writes them).
std::optional<std::string> userDirFromText(std::string_view text, std::string_view name, const std::string& home);

// The folder as xdg-user-dir gives it: the configured one, else ~/Desktop for
// "DESKTOP" and the home folder for any other name.
std::string userDir(std::string_view name);

}  // namespace kestrune::platform
