#include "platform/linux/JsonSettingsStore.h"

#include <fcntl.h>
#include <stdio.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "model/FileUtil.h"
#include "model/JsonReader.h"
#include "platform/AppFolder.h"
#include "platform/Logging.h"

namespace kestrune::platform {
namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kSettingsLimit = 16u << 20;

// "settings-unreadable-yyyyMMdd-HHmmss.json": local time, Gregorian, ASCII digits.
std::string unreadableName(std::chrono::system_clock::time_point when) {
  std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "settings-unreadable-%04d%02d%02d-%02d%02d%02d.json", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

}  // namespace

JsonSettingsStore::JsonSettingsStore(fs::path file) : file_(std::move(file)) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file_, ec))) return;
  std::string err;
  auto bytes = readFileLimited(file_, kSettingsLimit, &err);
  if (!bytes) {
    logWarning(lcPlatform(), "could not read settings: " + err);
    unreadable_ = true;
    return;
  }
  // Read as the iPads' lines are: a nesting deeper than they may have is refused, as
  // copying or writing back so deep a value would run out of stack.
  auto parsed = readJson(*bytes);
  if (!parsed || !parsed->is_object()) {
    logWarning(lcPlatform(), "settings file is not a JSON object; starting with empty settings");
    unreadable_ = true;
    return;
  }
  values_ = std::move(*parsed);
}

JsonSettingsStore::~JsonSettingsStore() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    wake_.notify_all();
  }
  // The writer writes what is not yet written before it ends.
  if (writer_.joinable()) writer_.join();
}

std::vector<std::string> JsonSettingsStore::removeLeftovers(const fs::path& file) {
  const std::string target = file.filename().string();
  auto removed =
      removeRegularFiles(file.parent_path(), [&](std::string_view name) { return isTempFileName(name, target); });
  for (const auto& name : removed) logInfo(lcPlatform(), "removed the leftover temporary file " + name);
  return removed;
}

// Moves the file that could not be read aside under a dated name, never over another
// file. False when it is still in place.
bool JsonSettingsStore::keepUnreadableFile() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path kept = uniquePath(file_.parent_path() / unreadableName(now_()));
    if (::renameat2(AT_FDCWD, file_.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) {
      logInfo(lcPlatform(), "kept the unreadable settings file as " + kept.filename().string());
      return true;
    }
    const int err = errno;
    if (err == ENOENT) return true;  // gone already: nothing left to keep
    if (err == EEXIST) continue;
    logWarning(lcPlatform(), std::string("could not keep the unreadable settings file, so settings are not saved: ") +
                                 std::strerror(err));
    return false;
  }
  return false;
}

std::optional<nlohmann::json> JsonSettingsStore::value(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return *it;
}

void JsonSettingsStore::set(const std::string& key, const nlohmann::json& value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
  changed();
}

void JsonSettingsStore::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (values_.erase(key) > 0) changed();
}

void JsonSettingsStore::changed() {
  ++changes_;
  if (!writer_.joinable()) writer_ = std::thread([this] { writeLoop(); });
  wake_.notify_all();
}

void JsonSettingsStore::flush() {
  std::unique_lock lock(mutex_);
  const std::uint64_t wanted = changes_;
  written_.wait(lock, [&] { return savedChanges_ >= wanted; });
}

void JsonSettingsStore::writeLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return ending_ || changes_ > savedChanges_; });
    if (changes_ == savedChanges_) break;  // ending, with everything written
    // The newest settings: every change made up to now is in this one write.
    const std::uint64_t taken = changes_;
    // A text read from the desktop (a file name, a window's class) need not be UTF-8:
    // its stray bytes are written as U+FFFD rather than stop the program.
    const std::string bytes = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    lock.unlock();
    save(bytes);
    lock.lock();
    savedChanges_ = taken;
    written_.notify_all();
  }
}

void JsonSettingsStore::save(const std::string& bytes) {
  if (unreadable_) {
    if (!keepUnreadableFile()) return;
    unreadable_ = false;
  }
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  std::string err;
  // A settings file that is a link stays one: the file it names receives the settings.
  if (!writeFileAtomically(file_, bytes, &err)) {
    logWarning(lcPlatform(), "could not save settings: " + err);
  }
}

fs::path JsonSettingsStore::defaultFile() { return configHome() / appFolderName / "settings.json"; }

}  // namespace kestrune::platform
