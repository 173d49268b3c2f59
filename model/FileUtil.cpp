#include "model/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace kestrune {
namespace fs = std::filesystem;

static void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::optional<std::string> readFileLimited(const fs::path& path, std::uintmax_t maxBytes, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == ELOOP) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    setError(error, std::strerror(errno));
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    setError(error, "not a regular file");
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
    if (out.size() + static_cast<std::uintmax_t>(n) > maxBytes) {
      setError(error, "file too large");
      ::close(fd);
      return std::nullopt;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

TempFile writeTempFile(const fs::path& folder, const std::string& name, const std::string& bytes) {
  TempFile result;
  fs::path dir = folder.empty() ? fs::path(".") : folder;
  std::string tmpl = (dir / ("." + name + ".XXXXXX")).string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  result.created = true;
  ::fchmod(fd, 0644);
  auto failWith = [&](int err) {
    ::unlink(tmpl.c_str());
    result.error = err;
    return result;
  };
  size_t done = 0;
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
  // mkstemp fills the six places with ASCII letters and digits.
  constexpr std::size_t kRandomPlaces = 6;
  if (fileName.size() != target.size() + 2 + kRandomPlaces || fileName.front() != '.') return false;
  if (fileName.substr(1, target.size()) != target || fileName[target.size() + 1] != '.') return false;
  for (char c : fileName.substr(target.size() + 2))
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
    if (::unlinkat(dirFd, name.c_str(), 0) == 0) removed.push_back(name);
  }
  ::close(dirFd);
  return removed;
}

bool writeFileAtomically(const fs::path& path, const std::string& bytes, std::string* error) {
  TempFile temp = writeTempFile(path.parent_path(), path.filename().string(), bytes);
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

fs::path uniquePath(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return path;
  const fs::path dir = path.parent_path();
  const std::string stem = path.stem().string();
  const std::string ext = path.extension().string();
  for (int i = 2;; ++i) {
    fs::path candidate = dir / (stem + " " + std::to_string(i) + ext);
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

}  // namespace kestrune
