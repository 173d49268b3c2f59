#include "model/DeckStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "model/FileUtil.h"
#include "model/Log.h"
#include "model/StarterDeck.h"

namespace kestrune {
namespace fs = std::filesystem;

std::optional<std::string> encodeDeck(const Layout& layout) {
  Json j = layout.toJson();
  if (!allFinite(j)) return std::nullopt;
  try {
    // nlohmann's objects keep their keys sorted, so the output is deterministic.
    return j.dump(2, ' ', false, Json::error_handler_t::strict) + "\n";
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

Layout layoutFromButtons(const std::vector<DeckButton>& buttons) {
  if (buttons.size() > static_cast<size_t>(kOldDeckPageCapacity))
    throw DeckError("old deck has " + std::to_string(buttons.size()) + " buttons; one page holds " +
                    std::to_string(kOldDeckPageCapacity));
  Page page;
  page.name = "Desk";
  for (size_t i = 0; i < buttons.size(); ++i) {
    Module m;
    m.id = buttons[i].id;
    m.title = buttons[i].title;
    m.type = "key";
    m.x = static_cast<std::int64_t>(i % 8);
    m.y = static_cast<std::int64_t>(i / 8);
    m.w = 1;
    m.h = 1;
    m.action = buttons[i].action;
    page.modules.push_back(std::move(m));
  }
  Layout layout;
  layout.pages.push_back(std::move(page));
  return layout;
}

Layout decodeDeck(const std::string& bytes) {
  std::optional<Json> json = parseJson(bytes);
  if (!json) throw DecodeError("not valid JSON");
  std::optional<Layout> layout;
  if (json->is_array()) {
    std::optional<std::vector<DeckButton>> buttons;
    try {
      buttons = decodeAs<std::vector<DeckButton>>(*json);
    } catch (const DecodeError&) {
      // Not the old format: the error worth reporting is the one of the current format.
    }
    if (buttons) layout = layoutFromButtons(*buttons);
  }
  if (!layout) layout = decodeAs<Layout>(*json);
  layout->validate();
  return std::move(*layout);
}

fs::path chooseDeckFolder(const fs::path& newFolder, const fs::path& oldFolder,
                          const std::function<bool(const fs::path&)>& exists) {
  if (exists(newFolder)) return newFolder;
  if (exists(oldFolder)) return oldFolder;
  return newFolder;
}

std::string deckBackupName(std::chrono::system_clock::time_point when) {
  std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  // snprintf's %d never uses locale digits, and struct tm is Gregorian.
  char buf[64];
  std::snprintf(buf, sizeof buf, "deck-backup-%04d%02d%02d-%02d%02d%02d.json", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

namespace {

// The names saves write under before moving into place.
constexpr const char* kDeckFile = "deck.json";
constexpr const char* kPreviousFile = "deck.json.prev";
constexpr const char* kBackupTemp = "deck-backup.json";
// While deck.json.prev is replaced, the old one stays linked under this name and the
// process id, to be put back on failure.
constexpr std::string_view kKeptPrevious = ".deck.json.prev.old";

bool isKeptPreviousName(std::string_view name) {
  if (name.size() <= kKeptPrevious.size() + 1 || name.substr(0, kKeptPrevious.size()) != kKeptPrevious ||
      name[kKeptPrevious.size()] != '.')
    return false;
  for (char c : name.substr(kKeptPrevious.size() + 1))
    if (c < '0' || c > '9') return false;
  return true;
}

// ".user-" + eight hex digits + ".json" + the temporary file's mark and random places.
bool isTemplateTempName(std::string_view name) {
  constexpr std::string_view prefix = ".user-", middle = ".json";
  constexpr std::size_t hexDigits = 8;
  if (name.size() < prefix.size() + hexDigits || name.substr(0, prefix.size()) != prefix) return false;
  for (char c : name.substr(prefix.size(), hexDigits))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  std::string target(name.substr(1, prefix.size() - 1 + hexDigits));
  target += middle;
  return isTempFileName(name, target);
}

std::string sysError(int err) { return std::strerror(err); }

[[noreturn]] void fail(const std::string& what, const fs::path& path, const std::string& reason) {
  throw DeckFileError("can't " + what + " " + path.filename().string() + ": " + reason);
}

bool fileExists(const fs::path& path) {
  std::error_code ec;
  auto st = fs::symlink_status(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) fail("check", path, ec.message());
  return fs::exists(st);
}

// Reads one of the deck files whole; a failure is thrown with the file's name.
std::string readDeckFile(const fs::path& path) {
  std::string error;
  std::optional<std::string> bytes = readFileLimited(path, deckFileLimit, &error);
  if (bytes) return std::move(*bytes);
  if (error == fileTooLargeError) throw DeckFileError(path.filename().string() + " is too large");
  fail("read", path, error);
}

void syncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Writes bytes to a new temporary file in folder, flushed to disk; gives its path. The
// mode is the given one, else what the umask leaves.
fs::path writeTemp(const fs::path& folder, const std::string& name, const std::string& bytes,
                   std::optional<mode_t> mode = std::nullopt) {
  TempFile temp = writeTempFile(folder, name, bytes, mode);
  if (temp.path.empty()) fail("write", folder / name, sysError(temp.error));
  return temp.path;
}

// Renames from to the first free name of uniquePath(to); never replaces a file. Gives
// the name used.
fs::path moveNoReplace(const fs::path& from, const fs::path& to) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path target = uniquePath(to);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    int err = errno;
    if (err == EEXIST) continue;
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) fail("move to", target, sysError(err));
    // The file system cannot refuse to replace: a hard link can, where there are links.
    if (::link(from.c_str(), target.c_str()) == 0) {
      ::unlink(from.c_str());
      return target;
    }
    err = errno;
    if (err == EEXIST) continue;
    fail("move to", target, sysError(err));
  }
  fail("move to", to, "too many backups with this name");
}

// Copies the deck to the first free name of uniquePath(backup) in folder, with the
// deck's mode; never replaces a file. Gives the name used.
fs::path copyToBackup(const fs::path& folder, const fs::path& deck, const fs::path& backup) {
  fs::path copy = writeTemp(folder, kBackupTemp, readDeckFile(deck), fileMode(deck));
  try {
    return moveNoReplace(copy, backup);
  } catch (...) {
    ::unlink(copy.c_str());
    throw;
  }
}

}  // namespace

std::vector<std::string> removeLeftoverTempFiles(const fs::path& appFolder) {
  auto deckLeftover = [](std::string_view name) {
    return isTempFileName(name, kDeckFile) || isTempFileName(name, kPreviousFile) ||
           isTempFileName(name, kBackupTemp) || isKeptPreviousName(name);
  };
  std::vector<std::string> removed = removeRegularFiles(appFolder, deckLeftover);
  for (auto& name : removeRegularFiles(appFolder / "templates", isTemplateTempName))
    removed.push_back("templates/" + name);
  for (const auto& name : removed) logLine("removed the leftover temporary file " + name);
  return removed;
}

DeckStore::DeckStore(fs::path folder)
    : folder_(std::move(folder)), now_([] { return std::chrono::system_clock::now(); }) {}

fs::path DeckStore::deckBackupURL() const { return folder_ / deckBackupName(now_()); }

std::optional<std::string> DeckStore::readDeckBytes() const { return readFileLimited(deckFileURL(), deckFileLimit); }

bool DeckStore::changedOnDisk(const std::optional<std::string>& loadedBytes) const {
  return readDeckBytes() != loadedBytes;
}

DeckLoad DeckStore::loadDeck() const {
  DeckLoad result;
  try {
    if (!fileExists(deckFileURL())) {
      std::error_code ec;
      fs::create_directories(folder_, ec);
      if (ec) fail("create the folder", folder_, ec.message());
      std::optional<std::string> starter = encodeDeck(starterDeck());
      if (!starter) throw DeckFileError("can't encode the starter deck");
      // Atomically, like every other write: a crash never leaves half a deck behind.
      std::string error;
      if (!writeFileAtomically(deckFileURL(), *starter, &error)) fail("write", deckFileURL(), error);
    }
    std::string bytes = readDeckFile(deckFileURL());
    result.layout = decodeDeck(bytes);
    result.bytes = std::move(bytes);
  } catch (const std::exception& e) {
    result.layout.reset();
    result.error = e.what();
  }
  return result;
}

void DeckStore::saveDeck(const Layout& layout) const {
  std::optional<std::string> bytes = encodeDeck(layout);
  if (!bytes) throw DeckFileError("can't encode the deck: it holds text or a number that can't be stored");

  // Everything that can fail halfway happens in temporary files first; only renames
  // touch deck.json and deck.json.prev, so a failure leaves both as they were.
  // The deck keeps the mode it has; its undo copy and backups take the same one.
  const std::optional<mode_t> deckMode = fileMode(deckFileURL());
  const fs::path target = writeTarget(deckFileURL());
  fs::path newDeck = writeTemp(target.parent_path(), target.filename().string(), *bytes, deckMode);
  std::optional<fs::path> keptPrev;  // a link to the old undo copy, for a roll-back
  bool prevRefreshed = false;
  bool hadPrev = false;
  auto cleanUp = [&] {
    ::unlink(newDeck.c_str());
    if (keptPrev) ::unlink(keptPrev->c_str());
  };
  try {
    if (fileExists(deckFileURL())) {
      const std::string current = readDeckFile(deckFileURL());
      hadPrev = fileExists(previousFile());
      fs::path newPrev = writeTemp(folder_, kPreviousFile, current, deckMode);
      if (hadPrev) {
        std::string link = (folder_ / kKeptPrevious).string() + "." + std::to_string(::getpid());
        ::unlink(link.c_str());
        if (::link(previousFile().c_str(), link.c_str()) == 0) keptPrev = link;
      }
      if (::rename(newPrev.c_str(), previousFile().c_str()) != 0) {
        int err = errno;
        ::unlink(newPrev.c_str());
        fail("write", previousFile(), sysError(err));
      }
      prevRefreshed = true;
    }
    if (::rename(newDeck.c_str(), target.c_str()) != 0) fail("write", deckFileURL(), sysError(errno));
  } catch (...) {
    if (prevRefreshed) {
      if (keptPrev) {
        ::rename(keptPrev->c_str(), previousFile().c_str());
        keptPrev.reset();
      } else if (!hadPrev) {
        ::unlink(previousFile().c_str());  // there was none before
      }
    }
    cleanUp();
    throw;
  }
  if (keptPrev) ::unlink(keptPrev->c_str());
  syncFolder(folder_);
  if (target.parent_path() != folder_) syncFolder(target.parent_path());
}

void DeckStore::restorePreviousDeck() const {
  const std::string bytes = readDeckFile(previousFile());
  decodeDeck(bytes);
  std::string error;
  if (!writeFileAtomically(deckFileURL(), bytes, &error)) fail("write", deckFileURL(), error);
  std::error_code ec;
  fs::remove(previousFile(), ec);
  if (ec) fail("remove", previousFile(), ec.message());
}

fs::path DeckStore::resetDeck() const {
  fs::path backup = deckBackupURL();
  if (!fileExists(deckFileURL())) return backup;
  if (writeTarget(deckFileURL()) == deckFileURL()) {
    fs::path used = moveNoReplace(deckFileURL(), backup);
    syncFolder(folder_);
    return used;
  }
  // A linked deck: the backup is a copy of what the link names, which is left as it is;
  // the link goes, so the starter deck starts afresh in the folder.
  fs::path used = copyToBackup(folder_, deckFileURL(), backup);
  if (::unlink(deckFileURL().c_str()) != 0) fail("remove", deckFileURL(), sysError(errno));
  syncFolder(folder_);
  return used;
}

std::optional<fs::path> DeckStore::replaceDeck(const Layout& layout,
                                               const std::optional<std::string>& loadedBytes) const {
  layout.validate();
  if (!encodeDeck(layout)) throw DeckFileError("can't encode the deck: it holds text or a number that can't be stored");
  std::optional<fs::path> backup;
  if (!isStarterDeck(loadedBytes) && fileExists(deckFileURL()))
    backup = copyToBackup(folder_, deckFileURL(), deckBackupURL());
  saveDeck(layout);
  return backup;
}

}  // namespace kestrune
