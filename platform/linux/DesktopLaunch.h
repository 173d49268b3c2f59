#pragma once
// Starts the program of a desktop entry directly, never through a shell: the Exec
// line's words are the program's arguments exactly as written.
#include <optional>
#include <string>
#include <vector>

#include "platform/ProcessRunner.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/PosixProcessRunner.h"

namespace kestrune::platform {

// Starts the entry's program detached through the runner (it outlives this process and
// is never left as a zombie), in the entry's Path folder when it has one. Gives the
// reason when it could not be started; nothing once it runs.
std::optional<std::string> launchDesktopEntry(const DesktopEntry& entry, ProcessRunner& runner);
std::optional<std::string> launchDesktopEntry(const DesktopEntry& entry);
// The same for a ready argument list (the program first).
std::optional<std::string> launchDetached(const std::vector<std::string>& args,
                                          const std::optional<std::string>& workingFolder = std::nullopt);

}  // namespace kestrune::platform
