#pragma once
// The user's default applications on a Linux desktop: the "mimeapps.list" files of the
// XDG configuration and data folders. Pure C++: which files count and in what order,
// reading their lists, and the choice of the default.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::platform {

// $XDG_CONFIG_HOME (default ~/.config), then each of $XDG_CONFIG_DIRS (default
// /etc/xdg), relative paths left out.
std::vector<std::filesystem::path> configFolders();
// The current desktops of $XDG_CURRENT_DESKTOP ("ubuntu:GNOME"), in lower case.
std::vector<std::string> currentDesktops();

// The files to read, most important first: in each folder the list of each current
// desktop ("gnome-mimeapps.list"), then "mimeapps.list".
std::vector<std::filesystem::path> mimeAppsFiles(const std::vector<std::filesystem::path>& folders,
                                                 const std::vector<std::string>& desktops);

// The desktop file ids one group of a mimeapps.list text lists for a type, in order,
// without ".desktop". Only the last line for the type in that group counts.
std::vector<std::string> mimeAppsEntries(std::string_view text, std::string_view group, std::string_view type);

// The default application for a type ("x-scheme-handler/mailto") from the texts of the
// files, most important first: the first installed id of "Default Applications", file
// by file; else the first installed id of "Added Associations" that no more important
// file's "Removed Associations" takes away.
std::optional<std::string> defaultApplication(const std::vector<std::string>& texts, std::string_view type,
                                              const std::vector<std::string>& installedIds);

}  // namespace kestrune::platform
