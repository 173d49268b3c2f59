#pragma once
// The typed settings store (what macOS calls user defaults). A key is stored as given;
// absent, false and "a value of another type" stay apart.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kestrune::platform {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  virtual std::optional<nlohmann::json> value(const std::string& key) const = 0;
  virtual void set(const std::string& key, const nlohmann::json& value) = 0;
  virtual void remove(const std::string& key) = 0;

  bool has(const std::string& key) const { return value(key).has_value(); }
  // Each typed read gives nothing when the key is absent or holds another type.
  std::optional<bool> flag(const std::string& key) const;
  std::optional<std::string> text(const std::string& key) const;
  std::optional<double> number(const std::string& key) const;
  std::optional<std::int64_t> integer(const std::string& key) const;
};

}  // namespace kestrune::platform
