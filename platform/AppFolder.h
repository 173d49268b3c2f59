#pragma once
// Where Kestrune keeps its files: $XDG_DATA_HOME/Kestrune (default
// ~/.local/share/Kestrune), with the legacy "Orbelin" folder beside it.
#include <filesystem>

#include "platform/XdgFolders.h"

namespace kestrune::platform {

inline constexpr const char* appFolderName = "Kestrune";
// The folder of the program's former name, read for files not yet moved.
inline constexpr const char* legacyFolderName = "Orbelin";

std::filesystem::path kestruneFolder();
std::filesystem::path legacyFolder();
// The folder in use: Kestrune, or Orbelin while only that one exists.
std::filesystem::path currentAppFolder();

}  // namespace kestrune::platform
