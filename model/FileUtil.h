#pragma once
// Small file helpers shared by every store: whole-file reads with a size limit and
// atomic replacement (temporary file in the same folder, flush, rename).
#include <sys/types.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// The error text of readFileLimited for a file over its limit.
inline constexpr std::string_view fileTooLargeError = "file too large";

// Reads a regular file whole, following a link. Gives nothing when it cannot be read,
// is not a regular file, or holds more than maxBytes bytes; never waits on a named pipe
// or a device.
std::optional<std::string> readFileLimited(const std::filesystem::path& path, std::uintmax_t maxBytes = UINTMAX_MAX,
                                           std::string* error = nullptr);

// A temporary file written by writeTempFile: its path, or on failure the errno value
// and whether the file could be made at all.
struct TempFile {
  std::filesystem::path path;  // empty on failure
  int error = 0;
  bool created = false;
};

// Writes bytes to a new file ".<name>.kestrune-tmp-XXXXXX" in folder, flushed to disk, for the caller
// to move into place. Its mode is `mode` when given, else what the umask leaves of 0666.
// On failure nothing is left behind.
TempFile writeTempFile(const std::filesystem::path& folder, const std::string& name, const std::string& bytes,
                       std::optional<mode_t> mode = std::nullopt);

// The permission bits of a regular file (following a link); nothing when there is none.
std::optional<mode_t> fileMode(const std::filesystem::path& path);

// True when fileName is a name writeTempFile gives for target: "." + target +
// ".kestrune-tmp-" and six letters or digits.
bool isTempFileName(std::string_view fileName, std::string_view target);

// Removes the regular files directly in folder whose names `accepts` takes, never a
// link, folder or anything else; gives the names removed. Unreadable entries are skipped.
std::vector<std::string> removeRegularFiles(const std::filesystem::path& folder,
                                            const std::function<bool(std::string_view)>& accepts);

// Replaces path with bytes atomically, through a link as writeTarget says; a file that is
// replaced keeps its mode. On failure the target is untouched, the temporary file is
// removed, and the reason is put into error.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string* error = nullptr);

// Where a new version of the file at path goes: a path that is a link (kept, say, with the
// user's other settings elsewhere) is written through, to the file it names, so that the
// link stays and that file keeps receiving the changes. Any other path, a link that leads
// nowhere included, is replaced itself.
std::filesystem::path writeTarget(const std::filesystem::path& path);

// Gives a path in the same folder that does not exist yet: path itself, or the name
// with " 2", " 3", … before the extension.
std::filesystem::path uniquePath(const std::filesystem::path& path);

}  // namespace kestrune
