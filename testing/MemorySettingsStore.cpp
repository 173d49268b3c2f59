/*
 * Reads and writes a map of JSON values by key, each call under the mutex.
 */
#include "testing/MemorySettingsStore.h"

namespace kestrune::platform {

std::optional<nlohmann::json> MemorySettingsStore::value(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void MemorySettingsStore::set(const std::string& key, const nlohmann::json& value) {
  std::lock_guard lock(mutex_);
  // Adds the key or replaces its earlier value.
  values_[key] = value;
}

void MemorySettingsStore::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  // Removing a key that is not there does nothing.
  values_.erase(key);
}

}  // namespace kestrune::platform
