/*
 * Holds settings in one map, which the three overrides share under the mutex that guards it.
 */
#pragma once
#include <map>
#include <mutex>

#include "platform/SettingsStore.h"

namespace kestrune::platform {

// In-memory settings for tests and the self-check.
class MemorySettingsStore : public SettingsStore {
 public:
  std::optional<nlohmann::json> value(const std::string& key) const override;
  void set(const std::string& key, const nlohmann::json& value) override;
  void remove(const std::string& key) override;

 private:
  // Mutable so that the const value() can lock it.
  mutable std::mutex mutex_;
  std::map<std::string, nlohmann::json> values_;
};

}  // namespace kestrune::platform
