#pragma once
// The rules over the usage of the AI coding agents: Codex from the lines of its session
// logs, Claude from the usage connector's file or, with the user's consent, from the
// vendor's usage endpoint. The files are read by services/AgentUsageReaders.h; the
// network and keychain reads are handed in as functions, so that these rules read
// nothing themselves.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/JsonCoding.h"
#include "model/LiveState.h"

namespace kestrune {

namespace platform {
class SettingsStore;
}  // namespace platform

inline constexpr const char* claudeUsageConsentKey = "claudeUsageConsent";
inline constexpr const char* claudeUsageFileName = "claude-usage.json";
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

// The end of a Codex log → the record of its last usage line (invalid UTF-8 read as
// U+FFFD), or nothing.
std::optional<AgentUsage> lastCodexUsage(std::string_view tail);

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

// The list the widget shows; `apply` reports whether it changed.
class AgentUsageBoard {
 public:
  bool apply(std::vector<AgentUsage> list);
  const std::vector<AgentUsage>& current() const { return current_; }

 private:
  std::vector<AgentUsage> current_;
};

}  // namespace kestrune
