/*
 * Finds and reads the usage data of the installed agents and turns it into one record each. For
 * Codex it descends to the newest session log and parses the end of it. For Claude it tries the
 * connector's file, then, with the user's consent, the cached or freshly fetched endpoint answer.
 * Missing data becomes a status record, so an installed agent still appears in the result.
 */
#include "services/AgentUsageReaders.h"

#include <fstream>

#include "model/FileUtil.h"
#include "platform/Clock.h"
#include "platform/SettingsStore.h"

namespace kestrune {

namespace fs = std::filesystem;

namespace {

// The greatest name in a folder that passes `keep`, by byte order; nothing when the
// folder cannot be listed or holds none.
std::optional<fs::path> greatestEntry(const fs::path& folder, const std::function<bool(const std::string&)>& keep) {
  // A folder is listed in no fixed order, so every entry is compared. Byte order matches age only
  // for names padded to equal length: "10" beats "09", but "9" would beat "10".
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  std::optional<std::string> best;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return std::nullopt;
    std::string name = it->path().filename().string();
    if (!keep(name)) continue;
    if (!best || name > *best) best = name;
  }
  if (!best) return std::nullopt;
  return folder / *best;
}

// Reads at most the last `count` bytes, so the result may begin in the middle of a line. With a
// count of 65536, a file of 100000 bytes is read from 34464, a shorter one from 0.
std::optional<std::string> readTail(const fs::path& path, std::uintmax_t count) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::streamoff from = size > static_cast<std::streamoff>(count) ? size - static_cast<std::streamoff>(count) : 0;
  in.seekg(from);
  std::string out(static_cast<size_t>(size - from), '\0');
  in.read(out.data(), static_cast<std::streamsize>(out.size()));
  // Cut to what was really read, in case the file shrank after its size was taken.
  out.resize(static_cast<size_t>(in.gcount()));
  return out;
}

}  // namespace

std::optional<AgentUsage> readCodex(const fs::path& home) {
  fs::path folder = home / ".codex" / "sessions";
  auto visible = [](const std::string& name) { return !name.empty() && name[0] != '.'; };
  // Year, month, day: always the newest, without stepping back to an older one.
  for (int level = 0; level < 3; ++level) {
    auto next = greatestEntry(folder, visible);
    if (!next) return std::nullopt;
    folder = *next;
  }
  auto log = greatestEntry(folder, [](const std::string& name) {
    // The length test comes first: for a shorter name the subtraction would wrap around and
    // compare would throw.
    return name.size() >= 6 && name.compare(name.size() - 6, 6, ".jsonl") == 0;
  });
  if (!log) return std::nullopt;
  auto bytes = readTail(*log, codexTailBytes);
  if (!bytes) return std::nullopt;
  return lastCodexUsage(*bytes);
}

// Only looks whether the entry exists. An unknown id or a failed lookup counts as not installed.
bool isAgentInstalled(std::string_view id, const fs::path& home) {
  std::error_code ec;
  if (id == "claude") return fs::exists(home / ".claude", ec);
  if (id == "codex") return fs::exists(home / ".codex", ec);
  return false;
}

AgentUsageCollector::AgentUsageCollector(AgentUsagePaths paths, const platform::SettingsStore& settings,
                                         const platform::Clock& clock,
                                         std::function<std::optional<AgentUsage>()> fetchClaude)
    : paths_(std::move(paths)), settings_(settings), clock_(clock), fetchClaude_(std::move(fetchClaude)) {}

std::vector<AgentUsage> AgentUsageCollector::collect() {
  std::vector<AgentUsage> out;
  if (isAgentInstalled("claude", paths_.home)) out.push_back(readClaude());
  if (isAgentInstalled("codex", paths_.home)) {
    auto codex = readCodex(paths_.home);
    out.push_back(codex ? *codex : agentStatusRecord("codex", "nodata"));
  }
  return out;
}

AgentUsagePaths agentUsagePaths(const fs::path& home, const fs::path& appFolder, const fs::path& legacyFolder) {
  return AgentUsagePaths{home, appFolder / claudeUsageFileName, legacyFolder / claudeUsageFileName};
}

// A file that can be read but gives no record ends the search; the old folder is not tried then.
// An empty legacy path means there is no second place to look.
std::optional<AgentUsage> readClaudeUsageFile(const AgentUsagePaths& paths) {
  // The connector's file; the old folder only when the file cannot be read at all.
  constexpr std::uintmax_t usageFileLimit = 1 << 20;
  auto bytes = readFileLimited(paths.usageFile, usageFileLimit);
  if (!bytes && !paths.legacyUsageFile.empty()) bytes = readFileLimited(paths.legacyUsageFile, usageFileLimit);
  if (!bytes) return std::nullopt;
  return parseClaudeUsage(*bytes, std::nullopt);
}

// The order matters: a connector file needs no consent, and consent is tested before the cache, so
// an earlier answer is not shown once consent is withdrawn.
AgentUsage AgentUsageCollector::readClaude() {
  if (auto usage = readClaudeUsageFile(paths_)) return *usage;
  // No answer yet and a refusal both end here, before any request is made.
  if (claudeUsageConsent(settings_) != true) return agentStatusRecord("claude", "consent");
  double now = clock_.monotonic();
  if (cache_ && now - cache_->at < claudeCacheSeconds) return cache_->usage;
  std::optional<AgentUsage> fetched = fetchClaude_ ? fetchClaude_() : std::nullopt;
  AgentUsage usage = fetched ? *fetched : agentStatusRecord("claude", "nodata");
  // A failed fetch is cached as "nodata" too, so the endpoint is not asked again at each
  // collection. The age counts from before the fetch; clearClaudeCache ends it early.
  cache_ = Cached{now, usage};
  return usage;
}

}  // namespace kestrune
