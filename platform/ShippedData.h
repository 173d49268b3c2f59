#pragma once
// Where the files shipped with the program are found: share/kestrune beside the
// program's folder for an installed copy (<prefix>/bin/kestrune and
// <prefix>/share/kestrune), else share/kestrune inside it, which is how a build folder is
// laid out (build/kestrune and build/share/kestrune). Always relative to the program,
// so a copy moved elsewhere with its data keeps working.
#include <filesystem>
#include <optional>

namespace kestrune::platform {

// The shipped data folder of the program at executable; nothing when neither exists.
std::optional<std::filesystem::path> shippedDataFolder(const std::filesystem::path& executable);

// The same for the running program.
std::optional<std::filesystem::path> shippedDataFolder();

}  // namespace kestrune::platform
