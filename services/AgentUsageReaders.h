#pragma once
// The readers of the AI coding agents' files: the newest Codex session log, the agents'
// folders in the home folder, and the usage connector's file; and the collection of both
// agents, which runs on the agents' worker thread. The rules they apply are
// live/AgentUsageRules.h.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "live/AgentUsageRules.h"

namespace kestrune {

namespace platform {
class Clock;
class SettingsStore;
}  // namespace platform

// How much of the end of a Codex log is read.
inline constexpr std::uintmax_t codexTailBytes = 65536;

// The newest Codex log below <home>/.codex/sessions (year/month/day folders), read from
// its last 64 KiB: the record of the last usage line, or nothing.
std::optional<AgentUsage> readCodex(const std::filesystem::path& home);

// Whether an agent ("claude", "codex") is present in the home folder.
bool isAgentInstalled(std::string_view id, const std::filesystem::path& home);

struct AgentUsagePaths {
  std::filesystem::path home;
  std::filesystem::path usageFile;        // claude-usage.json beside deck.json
  std::filesystem::path legacyUsageFile;  // claude-usage.json in the old data folder
};
// The paths for a home folder, the application folder and the legacy application folder.
AgentUsagePaths agentUsagePaths(const std::filesystem::path& home, const std::filesystem::path& appFolder,
                                const std::filesystem::path& legacyFolder);

// The Claude record of the connector's usage file; the legacy folder's file only when
// the file cannot be read at all. Nothing when neither gives a usage record.
std::optional<AgentUsage> readClaudeUsageFile(const AgentUsagePaths& paths);

// One collection of both agents, with the endpoint's answer cached for 300 s. Used from
// one thread at a time (the agents' worker).
class AgentUsageCollector {
 public:
  AgentUsageCollector(AgentUsagePaths paths, const platform::SettingsStore& settings, const platform::Clock& clock,
                      std::function<std::optional<AgentUsage>()> fetchClaude);

  // The records of the installed agents, Claude then Codex.
  std::vector<AgentUsage> collect();
  AgentUsage readClaude();
  void clearClaudeCache() { cache_.reset(); }

 private:
  struct Cached {
    double at;
    AgentUsage usage;
  };
  AgentUsagePaths paths_;
  const platform::SettingsStore& settings_;
  const platform::Clock& clock_;
  std::function<std::optional<AgentUsage>()> fetchClaude_;
  std::optional<Cached> cache_;
};

}  // namespace kestrune
