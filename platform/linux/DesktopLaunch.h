#pragma once
// Starts the program of a desktop entry directly, never through a shell: the Exec
// line's words are the program's arguments exactly as written.
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/DesktopEntries.h"

namespace kestrune::platform {

// The program file for argv[0]: itself when it holds a "/", else the first executable
// regular file of that name in $PATH. Nothing when there is none.
std::optional<std::string> findProgram(const std::string& program);

// Starts the entry's program in its own session, detached (it outlives this process and
// is never left as a zombie), in the entry's Path folder when it has one. Gives the
// reason when it could not be started; nothing once it runs.
std::optional<std::string> launchDesktopEntry(const DesktopEntry& entry);
// The same for a ready argument list.
std::optional<std::string> launchDetached(const std::vector<std::string>& args,
                                          const std::optional<std::string>& workingFolder = std::nullopt);

}  // namespace kestrune::platform
