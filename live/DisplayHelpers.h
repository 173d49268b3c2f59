#pragma once
// Helpers kept for switching displays off and on. Switching displays is not offered
// (the server answers such a request with a notice), so these rules serve the
// self-check and the start-up move of the stored display state.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/JsonCoding.h"

namespace kestrune::platform {
class SettingsStore;
}

namespace kestrune::Displays {

// One display as stored.
struct Record {
  std::string name;
  double x = 0, y = 0, w = 0, h = 0;
  bool builtin = false;
  std::optional<std::uint32_t> did;

  static Record fromJson(const Json& j);
  Json toJson() const;
  bool operator==(const Record&) const = default;
};

// When the Mac or its screens last woke (seconds since 1970); set by the server's wake
// handler.
std::optional<double> wokeAt();
void setWokeAt(std::optional<double> when);

struct Hold {
  std::optional<double> start;
  bool fire = false;
  bool operator==(const Hold&) const = default;
};
// A hold that fires once every 120 s while active and not blocked, then restarts.
Hold advanceHold(bool active, bool blocked, std::optional<double> start, double now);

struct Entry {
  std::uint32_t id = 0;
  std::int32_t second = 0;
  double third = 0;
};
// The ids of the first list whose entry in the second list differs.
std::vector<std::uint32_t> changedIDs(const std::vector<Entry>& before, const std::vector<Entry>& after);

// How many times to wait for displays to settle: longer right after a wake.
int settleTries(double now, std::optional<double> lastWake);

// The sentence that reports displays that failed or were slow to switch.
std::optional<std::string> outcomeText(const std::vector<std::string>& failed, const std::vector<std::string>& slow,
                                       bool on);

// Display names made unique by numbering repeats ("LG", "LG 2", …), in id order.
std::map<std::string, std::string> uniqueNames(const std::vector<std::pair<std::string, std::string>>& pairs);

inline constexpr const char* displaysOffKey = "kestrune.displaysOff";
inline constexpr const char* legacyDisplaysOffKey = "orbelin.displaysOff";
// Moves the stored display state from the old key to the new one, once.
void migrateDefaults(platform::SettingsStore& store);

}  // namespace kestrune::Displays
