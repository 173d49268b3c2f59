/*
 * Converts display records to and from JSON and makes the small decisions around switching: hold
 * timing, comparing display lists, how long to wait, what to report and how to name displays. Most
 * functions depend on their arguments alone. The exceptions are the wake time, kept here behind a
 * mutex, and migrateDefaults, which changes the settings store. advanceHold keeps nothing itself,
 * so its caller passes the returned start into the next call.
 */
#include "live/DisplayHelpers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/SettingsStore.h"

namespace kestrune::Displays {

Record Record::fromJson(const Json& j) {
  requireObject(j);
  Record r;
  r.name = required<std::string>(j, "name");
  r.x = required<double>(j, "x");
  r.y = required<double>(j, "y");
  r.w = required<double>(j, "w");
  r.h = required<double>(j, "h");
  r.builtin = required<bool>(j, "builtin");
  if (auto did = optional<std::int64_t>(j, "did")) {
    // Checked before narrowing: 4294967296 would otherwise wrap to 0 and pass for another
    // display's id.
    if (*did < 0 || *did > UINT32_MAX) throw DecodeError("did: out of range");
    r.did = static_cast<std::uint32_t>(*did);
  }
  return r;
}

Json Record::toJson() const {
  Json j = Json::object();
  put(j, "name", name);
  put(j, "x", x);
  put(j, "y", y);
  put(j, "w", w);
  put(j, "h", h);
  put(j, "builtin", builtin);
  if (did) put(j, "did", static_cast<std::int64_t>(*did));
  return j;
}

namespace {
std::mutex wokeMutex;
std::optional<double> wokeValue;
}  // namespace

std::optional<double> wokeAt() {
  std::lock_guard lock(wokeMutex);
  return wokeValue;
}

void setWokeAt(std::optional<double> when) {
  std::lock_guard lock(wokeMutex);
  wokeValue = when;
}

Hold advanceHold(bool active, bool blocked, std::optional<double> start, double now) {
  if (!active || blocked) return {};
  double from = start.value_or(now);
  // With a start of 1000, a call at 1119 keeps that start; one at 1120 fires and clears it, so the
  // next active call starts counting from its own `now`.
  if (now - from >= 120) return {std::nullopt, true};
  return {from, false};
}

std::vector<std::uint32_t> changedIDs(const std::vector<Entry>& before, const std::vector<Entry>& after) {
  std::vector<std::uint32_t> out;
  for (const auto& e : before) {
    auto it = std::find_if(after.begin(), after.end(), [&](const Entry& a) { return a.id == e.id; });
    // A display missing from the second list is not reported, nor is one that appears only there.
    if (it == after.end()) continue;
    // A value that is not a number equals nothing, itself included.
    if (it->second != e.second || !(it->third == e.third)) out.push_back(e.id);
  }
  return out;
}

// A wake 14 s ago gives 40 tries, one exactly 15 s ago gives 10, as does no recorded wake.
int settleTries(double now, std::optional<double> lastWake) { return lastWake && now - *lastWake < 15 ? 40 : 10; }

namespace {
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += names[i];
  }
  return out;
}
}  // namespace

std::optional<std::string> outcomeText(const std::vector<std::string>& failed, const std::vector<std::string>& slow,
                                       bool on) {
  std::string word = on ? "on" : "off";
  // Failures come first: when some displays failed and others are slow, only the failed ones are
  // named.
  if (!failed.empty()) return joined(failed) + " didn't turn " + word + ".";
  if (!slow.empty()) return "macOS is slow to turn " + joined(slow) + " " + word + ". It may still happen.";
  return std::nullopt;
}

std::map<std::string, std::string> uniqueNames(const std::vector<std::pair<std::string, std::string>>& pairs) {
  auto sorted = pairs;
  // Ids sort as text, "10" before "2", so the numbering does not depend on the order in which
  // pairs with distinct ids arrive.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::map<std::string, int> seen;
  std::map<std::string, std::string> out;
  for (const auto& [id, name] : sorted) {
    int n = ++seen[name];
    out[id] = n == 1 ? name : name + " " + std::to_string(n);
  }
  return out;
}

void migrateDefaults(platform::SettingsStore& store) {
  // A value already under the new key wins, and the old key is then left untouched.
  if (store.has(displaysOffKey)) return;
  auto old = store.value(legacyDisplaysOffKey);
  if (!old) return;
  // Copied as stored, without decoding.
  store.set(displaysOffKey, *old);
  // Removed last, so the old entry stays until the new key has been set.
  store.remove(legacyDisplaysOffKey);
}

}  // namespace kestrune::Displays
