/*
 * Typed reads on top of value(): each fetches the key once and checks the JSON type before calling
 * get, which could throw on a mismatch.
 */
#include "platform/SettingsStore.h"

#include <cmath>

namespace kestrune::platform {

std::optional<bool> SettingsStore::flag(const std::string& key) const {
  auto v = value(key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<std::string> SettingsStore::text(const std::string& key) const {
  auto v = value(key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<double> SettingsStore::number(const std::string& key) const {
  auto v = value(key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

std::optional<std::int64_t> SettingsStore::integer(const std::string& key) const {
  auto v = value(key);
  if (!v || !v->is_number()) return std::nullopt;
  if (v->is_number_integer()) return v->get<std::int64_t>();
  double d = v->get<double>();
  // A floating-point value counts only when whole and at most 9.0e15 in size, just below 2^53,
  // where doubles still hold every integer exactly: 3.0 gives 3, 3.5 gives nothing.
  if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

}  // namespace kestrune::platform
