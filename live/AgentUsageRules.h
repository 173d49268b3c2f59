#pragma once
// How the usage of the AI coding agents is read: Codex from its session logs, Claude
// from the usage connector's file or, with the user's consent, from the vendor's usage
// endpoint. The collection runs on the agents' worker thread; the network and keychain
// reads are handed in as a function so that these rules need no platform service.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/JsonCoding.h"
#include "model/LiveState.h"

namespace kestrune {

namespace platform {
class Clock;
class SettingsStore;
}  // namespace platform

inline constexpr const char* claudeUsageConsentKey = "claudeUsageConsent";
inline constexpr const char* claudeUsageFileName = "claude-usage.json";
// How much of the end of a Codex log is read.
inline constexpr std::uintmax_t codexTailBytes = 65536;
// How long a Claude result got through the endpoint is reused, also when it failed.
inline constexpr double claudeCacheSeconds = 300;

// The first value under `key` anywhere inside `root` that is not null: an object's own
// key first, then its values in turn, an array element by element. Walks with a stack of
// its own, so a deeply nested value cannot exhaust the thread's stack.
const Json* findValue(const Json& root, std::string_view key);

// "plus" → "Plus", "team plan" → "Team Plan": each word's first letter upper case, the
// rest lower case.
std::string capitalized(std::string_view text);

// An internet date and time ("2026-11-27T13:00:00Z", "…13:00:00.000+00:00") in seconds
// since 1970; nothing when it does not parse.
std::optional<double> parseInternetDate(std::string_view text);

// One line of a Codex session log → a Codex record with status "ok", or nothing.
std::optional<AgentUsage> parseCodexLine(std::string_view line);

// The Claude usage JSON (the connector's file and the endpoint's reply) → a Claude
// record with status "ok" and the given plan, or nothing when it holds no window.
std::optional<AgentUsage> parseClaudeUsage(std::string_view bytes, const std::optional<std::string>& plan);

// The newest Codex log below <home>/.codex/sessions (year/month/day folders), read from
// its last 64 KiB: the record of the last usage line, or nothing.
std::optional<AgentUsage> readCodex(const std::filesystem::path& home);

// Whether an agent ("claude", "codex") is present in the home folder.
bool isAgentInstalled(std::string_view id, const std::filesystem::path& home);

// A record that carries no figures.
AgentUsage agentStatusRecord(std::string_view id, std::string_view status,
                             std::optional<std::string> plan = std::nullopt);

// The stored consent to the Claude endpoint: absent when never answered or not a flag.
std::optional<bool> claudeUsageConsent(const platform::SettingsStore& settings);

// The question about the endpoint: message and informative text (buttons "Turn On" and
// "Not Now"). The answer is stored under claudeUsageConsentKey.
extern const char* const claudeUsageQuestion;
std::string claudeUsageQuestionInfo();

// The Claude Code login kept in the secret store (JSON under "claudeAiOauth").
struct ClaudeLogin {
  std::string accessToken;  // never logged or kept
  std::optional<std::string> plan;
  std::optional<double> expiresAt;  // seconds since 1970
};
std::optional<ClaudeLogin> parseClaudeLogin(std::string_view bytes);

// The endpoint's address and the headers a request with this login carries.
inline constexpr const char* claudeUsageHost = "api.anthropic.com";
inline constexpr const char* claudeUsagePath = "/api/oauth/usage";
std::string claudeUsageURL();
inline constexpr double claudeUsageTimeout = 15;
std::vector<std::pair<std::string, std::string>> claudeUsageHeaders(const ClaudeLogin& login);

// The reply of the endpoint: a body counts only with status 200.
std::optional<AgentUsage> claudeUsageFromReply(const ClaudeLogin& login, int status,
                                               const std::optional<std::string>& body);

// What the endpoint path needs from outside: the login bytes from the secret store, and a
// GET of the usage endpoint (status and body; nothing on a transport failure).
struct ClaudeEndpoint {
  std::function<std::optional<std::string>()> readLogin;
  std::function<std::optional<std::pair<int, std::string>>(const ClaudeLogin&)> get;
};
// The Claude record from the login and the endpoint: "stale" for an expired login
// (no request), the parsed reply, or nothing.
std::optional<AgentUsage> fetchClaudeUsage(const ClaudeEndpoint& endpoint, double now);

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

// The list the widget shows; `apply` reports whether it changed.
class AgentUsageBoard {
 public:
  bool apply(std::vector<AgentUsage> list);
  const std::vector<AgentUsage>& current() const { return current_; }

 private:
  std::vector<AgentUsage> current_;
};

}  // namespace kestrune
