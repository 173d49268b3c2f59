/*
 * Counts menu command uses per application in one JSON value of the settings store. Recording is a
 * read, change and write round: the whole store is decoded, one count is raised, first the
 * application's paths and then the applications are trimmed, and everything is written back.
 * Reading goes through the same decoder, so both agree on what counts as a usable store.
 */
#include "actions/ShortcutUsage.h"

#include <algorithm>
#include <limits>

namespace kestrune::actions {
namespace {

using Store = std::map<std::string, UsageCounts>;

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    // An overflow needs two operands of the same sign, so the sign of b alone tells which end was
    // passed: the maximum plus 1 stays the maximum.
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return sum;
}

std::optional<UsageCounts> decodeCounts(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  UsageCounts counts;
  for (const auto& [key, value] : j.items()) {
    // Unsigned is tested first because is_number_integer is true for it too. A value of 2^63 or
    // more does not fit the signed count, so it rejects the whole map.
    if (value.is_number_unsigned()) {
      auto u = value.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
      }
      counts[key] = static_cast<std::int64_t>(u);
    } else if (value.is_number_integer()) {
      counts[key] = value.get<std::int64_t>();
    } else {
      return std::nullopt;
    }
  }
  return counts;
}

// The whole store; anything of another shape counts as empty.
Store readStore(const platform::SettingsStore& settings) {
  auto stored = settings.value(shortcutUsageKey);
  if (!stored || !stored->is_object()) return {};
  Store store;
  for (const auto& [app, value] : stored->items()) {
    auto counts = decodeCounts(value);
    // A single bad application makes the whole store count as empty, not just that application.
    if (!counts) return {};
    store[app] = std::move(*counts);
  }
  return store;
}

std::int64_t total(const UsageCounts& counts) {
  std::int64_t sum = 0;
  for (const auto& [key, count] : counts) sum = saturatingAdd(sum, count);
  return sum;
}

}  // namespace

std::string shortcutPathKey(const std::vector<std::string>& path) {
  std::string key;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // The separator keeps {"A", "BC"} and {"AB", "C"} apart, which plain joining would merge into
    // one count.
    if (i > 0) key.push_back('\x1f');
    key += path[i];
  }
  return key;
}

UsageCounts readShortcutUsage(const platform::SettingsStore& store, const std::string& app) {
  auto all = readStore(store);
  auto it = all.find(app);
  return it == all.end() ? UsageCounts{} : it->second;
}

void recordShortcutUse(platform::SettingsStore& settings, const std::string& app,
                       const std::vector<std::string>& path) {
  Store store = readStore(settings);
  const std::string key = shortcutPathKey(path);
  UsageCounts counts = store[app];
  counts[key] = saturatingAdd(counts[key], 1);
  store[app] = keepMostUsed(counts, usagePathsPerApp, key);

  while (store.size() > usageAppLimit) {
    auto smallest = store.end();
    std::int64_t smallestTotal = 0;
    for (auto it = store.begin(); it != store.end(); ++it) {
      // The application just recorded is passed over: after its very first use its total is 1, and
      // it could be dropped at once. Among equal totals the first in key order goes.
      if (it->first == app) continue;
      std::int64_t t = total(it->second);
      if (smallest == store.end() || t < smallestTotal) {
        smallest = it;
        smallestTotal = t;
      }
    }
    if (smallest == store.end()) break;
    store.erase(smallest);
  }

  nlohmann::json out = nlohmann::json::object();
  for (const auto& [name, appCounts] : store) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [pathKey, count] : appCounts) j[pathKey] = count;
    out[name] = std::move(j);
  }
  settings.set(shortcutUsageKey, out);
}

UsageCounts keepMostUsed(const UsageCounts& counts, std::size_t limit, const std::optional<std::string>& justRecorded) {
  if (counts.size() <= limit) return counts;
  std::vector<std::pair<std::string, std::int64_t>> entries(counts.begin(), counts.end());
  std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    // With limit 2 and a=3, b=1, c=1, naming c keeps a and c; without it the map's key order
    // decides, and a and b stay.
    return justRecorded && a.first == *justRecorded && b.first != *justRecorded;
  });
  entries.resize(limit);
  return UsageCounts(entries.begin(), entries.end());
}

}  // namespace kestrune::actions
