/*
 * Reads whole files under a size limit and replaces files by writing a temporary one beside them
 * and renaming it. writeFileAtomically joins the parts: writeTarget resolves a link, fileMode
 * reads the mode to keep, writeTempFile makes the flushed copy, and the rename comes last, so a
 * failure before it leaves the target as it was. The name pattern is shared by writeTempFile and
 * isTempFileName, so the two must change together. Failures come back as return values, with errno
 * or a text for the reason.
 */
#include "model/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

namespace kestrune {
namespace fs = std::filesystem;

static void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::optional<std::string> readFileLimited(const fs::path& path, std::uintmax_t maxBytes, std::string* error) {
  // Non-blocking: opening a named pipe or a device must never wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  // The first open fails with ELOOP when the last part of the path is a link, and this second one
  // follows it. A link that leads back to itself fails again here and is reported below.
  if (fd < 0 && errno == ELOOP) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    setError(error, std::strerror(errno));
    return std::nullopt;
  }
  struct stat st {};
  // The check is made on the open descriptor, so it describes the very file that is read, even if
  // the name is given to another file meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    setError(error, "not a regular file");
    ::close(fd);
    return std::nullopt;
  }
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    setError(error, std::string(fileTooLargeError));
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      setError(error, std::strerror(errno));
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    // The size was checked above, but the file may grow while it is read. With maxBytes 10 and 8
    // bytes held, a read of 3 makes 11 and is refused; exactly 10 is accepted.
    if (out.size() + static_cast<std::uintmax_t>(n) > maxBytes) {
      setError(error, std::string(fileTooLargeError));
      ::close(fd);
      return std::nullopt;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

namespace {

// Marks a temporary file's name, so that the clean-up at start can never take a file the
// user named, such as ".deck.json.backup", for one of its own.
constexpr std::string_view kTempMark = ".kestrune-tmp-";

// Six letters and digits, as mkstemp would use; names only need to be unlikely to be
// taken, the exclusive create settles a clash.
std::string randomPlaces() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // One generator per thread needs no lock. The shift binds tighter than the xor, so the process
  // id is mixed into the bits from 32 upwards.
  thread_local std::mt19937_64 generator{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()) << 32};
  // The bounds are inclusive and sizeof counts the closing NUL: 62 characters give a sizeof of 63,
  // so the last index is 61.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string out(6, '\0');
  for (char& c : out) c = kAlphabet[pick(generator)];
  return out;
}

}  // namespace

TempFile writeTempFile(const fs::path& folder, const std::string& name, const std::string& bytes,
                       std::optional<mode_t> mode) {
  TempFile result;
  // A bare file name has an empty parent path, which stands for the current folder.
  fs::path dir = folder.empty() ? fs::path(".") : folder;
  // Created with 0666 so the user's umask (and a folder's default ACL) decides who may
  // read it, as for any file the user makes; mkstemp would force 0600.
  std::string tmpl;
  int fd = -1;
  // Only a name that is already taken leads to another try. After 100 clashes errno is still
  // EEXIST, and that is what the caller gets.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmpl = (dir / ("." + name + std::string(kTempMark) + randomPlaces())).string();
    fd = ::open(tmpl.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  result.created = true;
  // fchmod is not subject to the umask, so the mode asked for is set exactly, and before the first
  // byte is written.
  if (mode && ::fchmod(fd, *mode & 07777) != 0) {
    // Saved first, because close and unlink may overwrite errno.
    int err = errno;
    ::close(fd);
    ::unlink(tmpl.c_str());
    result.error = err;
    return result;
  }
  // Expects the descriptor to be closed already; it only removes the file and records the error.
  auto failWith = [&](int err) {
    ::unlink(tmpl.c_str());
    result.error = err;
    return result;
  };
  size_t done = 0;
  // write may take fewer bytes than offered, so the loop goes on from done. Empty input skips it
  // and gives an empty file.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return failWith(err);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    return failWith(err);
  }
  if (::close(fd) != 0) return failWith(errno);
  result.path = tmpl;
  return result;
}

bool isTempFileName(std::string_view fileName, std::string_view target) {
  constexpr std::size_t kRandomPlaces = 6;
  // For "deck.json" this is 1 + 9 + 14 = 24, so a matching name has exactly 30 characters. The
  // length test below also keeps front and substr within range.
  const std::size_t marked = 1 + target.size() + kTempMark.size();
  if (fileName.size() != marked + kRandomPlaces || fileName.front() != '.') return false;
  if (fileName.substr(1, target.size()) != target || fileName.substr(1 + target.size(), kTempMark.size()) != kTempMark)
    return false;
  for (char c : fileName.substr(marked))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

std::vector<std::string> removeRegularFiles(const fs::path& folder,
                                            const std::function<bool(std::string_view)>& accepts) {
  std::vector<std::string> removed;
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return removed;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!accepts(name)) continue;
    // Looked at through the folder itself, without following a link.
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // A file that cannot be removed is left out of the result, and the walk goes on.
    if (::unlinkat(dirFd, name.c_str(), 0) == 0) removed.push_back(name);
  }
  ::close(dirFd);
  return removed;
}

std::optional<mode_t> fileMode(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return st.st_mode & 07777;
}

bool writeFileAtomically(const fs::path& given, const std::string& bytes, std::string* error) {
  // Resolved first, so that the temporary file lies in the folder of the real file; rename cannot
  // cross file systems.
  const fs::path path = writeTarget(given);
  // A replaced file keeps its mode; a new one follows the umask.
  TempFile temp = writeTempFile(path.parent_path(), path.filename().string(), bytes, fileMode(path));
  if (temp.path.empty()) {
    setError(error, std::strerror(temp.error));
    return false;
  }
  if (::rename(temp.path.c_str(), path.c_str()) != 0) {
    setError(error, std::strerror(errno));
    ::unlink(temp.path.c_str());
    return false;
  }
  return true;
}

fs::path writeTarget(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
  fs::path target = fs::canonical(path, ec);
  return ec ? path : target;
}

fs::path uniquePath(const fs::path& path) {
  std::error_code ec;
  // The link itself is looked at, so a name held by a link that leads nowhere counts as taken.
  if (!fs::exists(fs::symlink_status(path, ec))) return path;
  const fs::path dir = path.parent_path();
  const std::string stem = path.stem().string();
  const std::string ext = path.extension().string();
  for (int i = 2;; ++i) {
    // "deck.json" becomes "deck 2.json", then "deck 3.json"; only the last extension is split off,
    // so "a.tar.gz" becomes "a.tar 2.gz".
    fs::path candidate = dir / (stem + " " + std::to_string(i) + ext);
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

}  // namespace kestrune
