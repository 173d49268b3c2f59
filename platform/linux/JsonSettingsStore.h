#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/SettingsStore.h"

namespace kestrune::platform {

// Settings kept as one JSON object in a file, rewritten atomically on every change.
// A file that cannot be read or parsed is logged and treated as empty; before the first
// setting is written it is moved aside to "settings-unreadable-yyyyMMdd-HHmmss.json" in
// the same folder (logged), so a typo never costs the user the other settings.
class JsonSettingsStore : public SettingsStore {
 public:
  explicit JsonSettingsStore(std::filesystem::path file);

  std::optional<nlohmann::json> value(const std::string& key) const override;
  void set(const std::string& key, const nlohmann::json& value) override;
  void remove(const std::string& key) override;

  // $XDG_CONFIG_HOME/Kestrune/settings.json (default ~/.config/Kestrune/settings.json).
  static std::filesystem::path defaultFile();

  // Removes the temporary files a save cut short left beside the settings file (regular
  // files named ".settings.json." and six letters or digits), each with a log line. Run
  // at start-up, once this is the only running copy. Gives the names removed.
  static std::vector<std::string> removeLeftovers(const std::filesystem::path& file);

  // Where the name of a kept unreadable file takes the time from (tests fix it).
  void setNow(std::function<std::chrono::system_clock::time_point()> now) { now_ = std::move(now); }

 private:
  void save();
  bool keepUnreadableFile();

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  nlohmann::json values_ = nlohmann::json::object();
  bool unreadable_ = false;  // the file on disk holds what could not be read
  std::function<std::chrono::system_clock::time_point()> now_ = [] { return std::chrono::system_clock::now(); };
};

}  // namespace kestrune::platform
