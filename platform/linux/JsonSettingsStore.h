#pragma once
#include <filesystem>
#include <mutex>

#include "platform/SettingsStore.h"

namespace kestrune::platform {

// Settings kept as one JSON object in a file, rewritten atomically on every change.
// A file that cannot be read or parsed is logged and treated as empty; it is only
// replaced when a setting is written.
class JsonSettingsStore : public SettingsStore {
 public:
  explicit JsonSettingsStore(std::filesystem::path file);

  std::optional<nlohmann::json> value(const std::string& key) const override;
  void set(const std::string& key, const nlohmann::json& value) override;
  void remove(const std::string& key) override;

  // $XDG_CONFIG_HOME/Kestrune/settings.json (default ~/.config/Kestrune/settings.json).
  static std::filesystem::path defaultFile();

 private:
  void save();

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace kestrune::platform
