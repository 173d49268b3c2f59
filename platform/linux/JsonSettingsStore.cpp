#include "platform/linux/JsonSettingsStore.h"

#include <cstdlib>

#include "model/FileUtil.h"
#include "model/Log.h"
#include "platform/AppFolder.h"

namespace kestrune::platform {
namespace fs = std::filesystem;

JsonSettingsStore::JsonSettingsStore(fs::path file) : file_(std::move(file)) {
  std::error_code ec;
  if (!fs::exists(file_, ec)) return;
  std::string err;
  auto bytes = readFileLimited(file_, 16u << 20, &err);
  if (!bytes) {
    logLine("could not read settings: " + err);
    return;
  }
  auto parsed = nlohmann::json::parse(*bytes, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    logLine("settings file is not a JSON object; starting with empty settings");
    return;
  }
  values_ = std::move(parsed);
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
  save();
}

void JsonSettingsStore::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (values_.erase(key) > 0) save();
}

void JsonSettingsStore::save() {
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  std::string err;
  if (!writeFileAtomically(file_, values_.dump(2) + "\n", &err)) {
    logLine("could not save settings: " + err);
  }
}

fs::path JsonSettingsStore::defaultFile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  fs::path base;
  if (xdg && *xdg && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home ? home : ".") / ".config";
  }
  return base / appFolderName / "settings.json";
}

}  // namespace kestrune::platform
