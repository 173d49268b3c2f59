#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/SettingsStore.h"

namespace kestrune::platform {

// Settings kept as one JSON object in a file, rewritten atomically after every change.
// A file that cannot be read or parsed is logged and treated as empty; before the first
// setting is written it is moved aside to "settings-unreadable-yyyyMMdd-HHmmss.json" in
// the same folder (logged), so a typo never costs the user the other settings.
//
// A change takes effect in memory at once, and every read sees it. The file is written
// by a writer thread the store owns: the main thread never waits for the disk, and a
// burst of changes made while a write is under way becomes one more write, of the
// newest settings. Each write goes to a temporary file that is synced and then renamed
// over the settings file (over the file it names, when it is a link, so that the link
// stays), so the file always holds a whole set of settings, even when the program is
// killed. Destroying the store writes what is not yet written first.
class JsonSettingsStore : public SettingsStore {
 public:
  explicit JsonSettingsStore(std::filesystem::path file);
  ~JsonSettingsStore() override;
  JsonSettingsStore(const JsonSettingsStore&) = delete;
  JsonSettingsStore& operator=(const JsonSettingsStore&) = delete;

  std::optional<nlohmann::json> value(const std::string& key) const override;
  void set(const std::string& key, const nlohmann::json& value) override;
  void remove(const std::string& key) override;

  // $XDG_CONFIG_HOME/Kestrune/settings.json (default ~/.config/Kestrune/settings.json).
  static std::filesystem::path defaultFile();

  // Removes the temporary files a save cut short left beside the settings file (regular
  // files named ".settings.json." and six letters or digits), each with a log line. Run
  // at start-up, once this is the only running copy. Gives the names removed.
  static std::vector<std::string> removeLeftovers(const std::filesystem::path& file);

  // Returns once every change made before the call was written (or failed to be).
  void flush();

  // Where the name of a kept unreadable file takes the time from (tests fix it). Before
  // the first change.
  void setNow(std::function<std::chrono::system_clock::time_point()> now) { now_ = std::move(now); }

 private:
  // Under the lock: the settings changed.
  void changed();
  void writeLoop();
  // Writer thread: writes the settings as they were when the write was asked for.
  void save(const std::string& bytes);
  bool keepUnreadableFile();

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  nlohmann::json values_ = nlohmann::json::object();
  std::condition_variable wake_;     // a change, or the end
  std::condition_variable written_;  // a write ended
  std::uint64_t changes_ = 0;        // changes made so far
  std::uint64_t savedChanges_ = 0;   // changes the last finished write held
  bool ending_ = false;
  bool unreadable_ = false;  // the file on disk holds what could not be read; the writer's
  std::function<std::chrono::system_clock::time_point()> now_ = [] { return std::chrono::system_clock::now(); };
  // Started by the first change; a store only read has none.
  std::thread writer_;
};

}  // namespace kestrune::platform
